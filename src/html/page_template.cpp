#include "html/page_template.hpp"

namespace fsa {

const std::string& pageStyle() {
  // Print: no page size of our own, so the reader's paper holds; tables and
  // pictures sized to fit the width of A4 and the height of Letter; each
  // section on a new page, table heads repeated, no row or picture cut.
  static const std::string style = R"(
body{font-family:"DejaVu Sans","Liberation Sans",Arial,sans-serif;font-size:10pt;line-height:1.35;color:#111;max-width:60rem;margin:1.5rem auto;padding:0 1rem}
header h1{font-size:1.35rem;margin:0}header p.title2{font-size:1.05rem;margin:.2rem 0 .6rem;font-weight:600}
header dl{display:grid;grid-template-columns:max-content auto;gap:.1rem 1rem;margin:.4rem 0 1rem}header dt{color:#555}header dd{margin:0}
h2{font-size:1.2rem;border-bottom:2px solid #345;padding-bottom:.15rem;margin:1.8rem 0 .6rem}
h3{font-size:1rem;margin:1rem 0 .3rem}
table{border-collapse:collapse;margin:.3rem 0 1rem}
th,td{border:1px solid #b8bec6;padding:.12rem .45rem;vertical-align:top}
thead th{background:#e8ecf1;font-weight:600;text-align:center}
td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
th.r{text-align:left;font-weight:normal;background:#f4f6f8}
table.summary td.n{font-weight:600}
.cat-none{background:#e6f4e6}.cat-machinery{background:#f3f6d8}.cat-beyond-safe-limit{background:#fcebc8}
.cat-panel-cracking{background:#f9d3b8}.cat-structural{background:#f2b8b8}.cat-undefined{background:#e4e4e4}
details{margin:.3rem 0}details>summary{cursor:pointer;font-weight:600}
figure{margin:1rem 0}figure svg{display:block;width:100%;height:auto}
figcaption{font-size:.92rem;color:#333;margin-top:.3rem}
p.note{color:#444;font-size:.92rem}p.curve{font-weight:600;margin:.6rem 0 .1rem;break-after:avoid}
a{color:#1a4f8b}
@media print{
@page{margin:12mm}
body{max-width:none;margin:0;padding:0;font-size:9pt}
section{break-before:page}
section.first{break-before:auto}
h2,h3{break-after:avoid}
thead{display:table-header-group}
tr,figure,dl{break-inside:avoid}
figure{break-before:page}
figure:first-of-type{break-before:auto}
details>summary{list-style:none}
a{color:inherit;text-decoration:none}
.cat-none,.cat-machinery,.cat-beyond-safe-limit,.cat-panel-cracking,.cat-structural,.cat-undefined,thead th{print-color-adjust:exact;-webkit-print-color-adjust:exact}
}
)";
  return style;
}

const std::string& titleBlockStyle() {
  // A block of its own, framed like a drawing's title block; the notes keep
  // their line breaks. The checks coloured as the categories are.
  static const std::string style = R"(
table.title-block{width:100%;border:2px solid #345;margin:0 0 1rem}
table.title-block th{width:8rem;text-align:left;font-weight:600;background:#e8ecf1;border-color:#8d97a3}
table.title-block td{white-space:pre-line;border-color:#8d97a3}
.check-pass{background:#e6f4e6}.check-fail{background:#f2b8b8;font-weight:600}.check-unknown{background:#e4e4e4}
@media print{
table.title-block{break-inside:avoid}
table.title-block th,.check-pass,.check-fail,.check-unknown{print-color-adjust:exact;-webkit-print-color-adjust:exact}
}
)";
  return style;
}

const std::string& pageTemplate() {
  static const std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="fsa {{version}}">
<title>{{title1}} - settlement report</title>
<style>{{{style}}}</style>
</head>
<body>
{{#titleBlock}}
<table class="title-block" id="title-block">
<tbody>
{{#rows}}<tr>{{#cells}}<th scope="row">{{label}}</th><td{{#alone}} colspan="3"{{/alone}}>{{value}}</td>{{/cells}}</tr>
{{/rows}}
</tbody>
</table>
{{/titleBlock}}
<header>
<h1>{{title1}}</h1>
<p class="title2">{{title2}}</p>
<dl>
<dt>Deck</dt><dd>{{deckFile}}</dd>
<dt>Units</dt><dd>{{unitSystem}}: lengths in {{units.length}}, pressures in {{units.pressure}}, settlements in {{units.settlement}}</dd>
<dt>Program</dt><dd>fsa {{version}}</dd>
</dl>
</header>
<main>
<section id="summary" class="first">
<h2>1. Summary</h2>
{{#summary}}
<table class="summary">
<thead><tr><th>Quantity</th><th>Points</th><th>Value</th></tr></thead>
<tbody>
<tr><th class="r">Largest total settlement</th>{{#largest}}<td>point {{point}}</td><td class="n">{{value}} {{units.settlement}}</td>{{/largest}}{{^largest}}<td colspan="2">none (no finite settlement)</td>{{/largest}}</tr>
<tr><th class="r">Smallest total settlement</th>{{#smallest}}<td>point {{point}}</td><td class="n">{{value}} {{units.settlement}}</td>{{/smallest}}{{^smallest}}<td colspan="2">none (no finite settlement)</td>{{/smallest}}</tr>
<tr><th class="r">Largest differential settlement between neighbours</th>{{#differential}}<td>points {{first}} and {{second}}</td><td class="n">{{differential}} {{units.settlement}}</td>{{/differential}}{{^differential}}<td colspan="2">none (fewer than two points)</td>{{/differential}}</tr>
<tr><th class="r">Largest angular distortion between neighbours</th>{{#beta}}<td>points {{first}} and {{second}}</td><td class="n cat-{{category}}">{{ratio}} ({{category}})</td>{{/beta}}{{^beta}}<td colspan="2">none (no pair with a finite value)</td>{{/beta}}</tr>
{{#time}}<tr><th class="r">Settlement with time{{#removal}} (the final primary settlement of the permanent loads, without the surcharge){{/removal}}</th><td colspan="2">{{largest}}</td></tr>
{{#slowest}}<tr><th class="r">Slowest appreciable t90</th><td colspan="2">{{text}}</td></tr>{{/slowest}}
{{#surcharge}}<tr><th class="r">Surcharge</th><td colspan="2">{{text}}</td></tr>{{/surcharge}}
{{/time}}<tr><th class="r">Curve warnings</th><td><a href="#warnings">{{belowCurve}} below, {{aboveCurve}} above the curve</a></td><td class="n">{{warnings}}</td></tr>
</tbody>
</table>
{{#beta}}<p class="note">Category {{category}}: {{meaning}} (Bjerrum's limits for framed buildings).</p>{{/beta}}
<table>
<thead><tr><th>Layers</th><th>Sublayers</th><th>Points</th><th>Loaded areas</th><th>Piles</th><th>Neighbour pairs</th></tr></thead>
<tbody><tr><td class="n">{{layers}}</td><td class="n">{{sublayers}}</td><td class="n">{{points}}</td><td class="n">{{areas}}</td><td class="n">{{piles}}</td><td class="n">{{neighbourPairs}}</td></tr></tbody>
</table>
{{/summary}}
{{#limits}}
<h3>Limits</h3>
<table class="limits">
<thead><tr><th>Limit</th><th>Beyond it</th></tr></thead>
<tbody>
{{#rows}}<tr><th class="r">{{what}}</th><td class="n check-{{check}}">{{over}} {{things}}</td></tr>
{{/rows}}
</tbody>
</table>
{{#hasUnknown}}<p class="note">{{unknown}} checks could not be made: a settlement, distance or angular distortion that is not a finite number.</p>{{/hasUnknown}}
{{/limits}}
{{#named}}
<h3>By structure</h3>
<table class="structures">
<thead><tr><th>Structure</th><th>Points</th><th>Largest total settlement</th><th>Largest differential settlement between neighbours</th><th>Largest angular distortion between neighbours</th></tr></thead>
<tbody>
{{#structures}}<tr><th class="r">{{name}}</th><td>{{points}}</td>{{#largest}}<td class="n">point {{point}}: {{value}} {{units.settlement}}</td>{{/largest}}{{^largest}}<td>none (no finite settlement)</td>{{/largest}}{{#differential}}<td class="n">points {{first}} and {{second}}: {{differential}} {{units.settlement}}</td>{{/differential}}{{^differential}}<td>none (fewer than two points)</td>{{/differential}}{{#beta}}<td class="n cat-{{category}}">points {{first}} and {{second}}: {{ratio}} ({{category}})</td>{{/beta}}{{^beta}}<td>none (no pair with a finite value)</td>{{/beta}}</tr>
{{/structures}}
</tbody>
</table>
<p class="note">Neighbour pairs, angular distortion and Bjerrum's categories are formed within each structure only; a point in no structure is in no pair.</p>
{{/named}}
{{^named}}<p class="note">All points are treated as one structure: each is paired with its three nearest, wherever they stand.</p>{{/named}}
</section>
<section id="problem">
<h2>2. Problem</h2>
<h3>Control parameters</h3>
<table>
<tbody>
{{#control}}<tr><th class="r">{{name}}</th><td class="n">{{value}}</td></tr>
{{/control}}
</tbody>
</table>
<h3>Soil layers and sublayers</h3>
<table>
<thead><tr><th>Layer</th><th>Top ({{units.length}})</th><th>Bottom ({{units.length}})</th><th>{{units.unitWeightName}} ({{units.unitWeight}})</th><th>Curve</th><th>Thickness factor</th><th>Sublayers</th></tr></thead>
<tbody>
{{#layers}}<tr><td class="n">{{number}}</td><td class="n">{{top}}</td><td class="n">{{bottom}}</td><td class="n">{{unitWeight}}</td><td class="n">{{curve}}</td><td class="n">{{factor}}</td><td class="n">{{sublayers}}</td></tr>
{{/layers}}
</tbody>
</table>
<h3>Soil compressibility curves</h3>
{{#curves}}
<p class="curve">Curve {{number}}{{#hasTitle}}: {{title}}{{/hasTitle}}</p>
<table>
{{#pointCurve}}<thead><tr><th>Strain F (%)</th><th>Pressure P ({{units.pressure}})</th></tr></thead>
<tbody>
{{#points}}<tr><td class="n">{{strain}}</td><td class="n">{{pressure}}</td></tr>
{{/points}}</tbody>{{/pointCurve}}
{{#slope}}<tbody><tr><th class="r">{{#logarithmic}}Slope of the F (%) - log P line{{/logarithmic}}{{^logarithmic}}Slope of the F (%) - P line, per {{units.pressure}}{{/logarithmic}}</th><td class="n">{{value}}</td></tr></tbody>{{/slope}}
</table>
{{/curves}}
<h3>Settlement points</h3>
<table>
<thead><tr><th>Point</th><th>X ({{units.length}})</th><th>Y ({{units.length}})</th><th>First layer</th></tr></thead>
<tbody>
{{#points}}<tr><td class="n">{{no}}</td><td class="n">{{x}}</td><td class="n">{{y}}</td><td class="n">{{firstLayer}}</td></tr>
{{/points}}
</tbody>
</table>
<h3>Loaded areas</h3>
{{#hasAreas}}
<table>
<thead><tr><th>Id</th><th>Shape</th><th>Centre X ({{units.length}})</th><th>Centre Y ({{units.length}})</th><th>XLEN ({{units.length}})</th><th>YLEN ({{units.length}})</th><th>Slope</th><th>Loading ({{units.pressure}})</th><th>Depth ({{units.length}})</th></tr></thead>
<tbody>
{{#areas}}<tr><td>{{id}}</td><td>{{shape}}</td><td class="n">{{x}}</td><td class="n">{{y}}</td><td class="n">{{xlen}}</td><td class="n">{{ylen}}</td><td class="n">{{slope}}</td><td class="n">{{loading}}</td><td class="n">{{elevation}}</td></tr>
{{/areas}}
</tbody>
</table>
{{/hasAreas}}
{{^hasAreas}}<p>No loaded areas.</p>{{/hasAreas}}
<h3>Pile foundation</h3>
{{#piles}}
<p>Pile kind {{kind}}: {{note}}.</p>
<table>
<thead><tr><th>Pile</th><th>Cap X ({{units.length}})</th><th>Cap Y ({{units.length}})</th><th>XLEN ({{units.length}})</th><th>YLEN ({{units.length}})</th><th>Depth to cap ({{units.length}})</th><th>Depth without friction ({{units.length}})</th><th>Pile length ({{units.length}})</th><th>Vertical load ({{units.force}})</th></tr></thead>
<tbody>
{{#rows}}<tr><td class="n">{{no}}</td><td class="n">{{x}}</td><td class="n">{{y}}</td><td class="n">{{xlen}}</td><td class="n">{{ylen}}</td><td class="n">{{cap}}</td><td class="n">{{noFriction}}</td><td class="n">{{length}}</td><td class="n">{{load}}</td></tr>
{{/rows}}
</tbody>
</table>
{{/piles}}
{{^piles}}<p>No piles.</p>{{/piles}}
</section>
<section id="results">
<h2>3. Results</h2>
<h3>Total settlement of each point</h3>
<table>
<thead><tr><th>Point</th><th>X ({{units.length}})</th><th>Y ({{units.length}})</th><th>Total settlement ({{units.settlement}})</th>{{#named}}<th>Structure</th>{{/named}}{{#totalLimit}}<th>Total limit</th>{{/totalLimit}}</tr></thead>
<tbody>
{{#points}}<tr><td class="n"><a href="#{{anchor}}">{{no}}</a></td><td class="n">{{x}}</td><td class="n">{{y}}</td><td class="n">{{total}}</td>{{#named}}<td>{{structure}}</td>{{/named}}{{#limit}}<td class="check-{{check}}">{{text}}</td>{{/limit}}</tr>
{{/points}}
</tbody>
</table>
{{#timeTable}}
<h3>Settlement with time of each point</h3>
<table>
<thead><tr><th>Point</th><th>Final primary settlement ({{units.settlement}})</th><th>t50 ({{units.time}})</th><th>t90 ({{units.time}})</th>{{#removal}}<th>At removal, {{removalTime}} {{units.time}} ({{units.settlement}})</th><th>Still to come after it ({{units.settlement}})</th><th>Surcharge could come off at ({{units.time}})</th>{{/removal}}</tr></thead>
<tbody>
{{#rows}}<tr><td class="n">{{no}}</td><td class="n">{{finalPrimary}}</td><td class="n">{{t50}}</td><td class="n">{{t90}}</td>{{#removal}}<td class="n">{{atRemoval}}</td><td class="n">{{residual}}</td><td class="n">{{ready}}</td>{{/removal}}</tr>
{{/rows}}
</tbody>
</table>
{{#removal}}<p class="note">With the surcharge, the final primary settlement is that of the permanent loads alone; the time it could come off is given where it adds at least a tenth to that.</p>{{/removal}}
{{/timeTable}}
{{#details}}
<details open id="{{anchor}}">
<summary>Point {{no}}: total settlement {{total}} {{units.settlement}}</summary>
<table>
<thead><tr><th>Sublayer</th><th>Centre depth ({{units.length}})</th><th>Thickness ({{units.length}})</th><th>Overburden ({{units.pressure}})</th><th>Initial strain F0 (%)</th><th>Average stress increase ({{units.pressure}})</th><th>Settlement ({{units.settlement}})</th></tr></thead>
<tbody>
{{#rows}}<tr><td class="n">{{number}}</td><td class="n">{{depth}}</td><td class="n">{{thickness}}</td><td class="n">{{overburden}}</td><td class="n">{{strain}}</td><td class="n">{{stress}}</td><td class="n">{{settlement}}</td></tr>
{{/rows}}
</tbody>
</table>
</details>
{{/details}}
</section>
<section id="figures">
<h2>4. Figures</h2>
{{#figures}}
<figure id="{{id}}" style="max-width:{{width}}">
{{{svg}}}
<figcaption>Figure {{number}}. {{caption}}</figcaption>
</figure>
{{/figures}}
</section>
<section id="warnings">
<h2>5. Curve warnings</h2>
{{#hasWarnings}}
<p>Each sublayer below had a final pressure off its compressibility curve. Its settlement is computed, but rests on a part of the curve the deck does not give.</p>
<table>
<thead><tr><th>Side</th><th>Point</th><th>Sublayer</th><th>Centre depth ({{units.length}})</th><th>Curve</th><th>What it means</th></tr></thead>
<tbody>
{{#warnings}}<tr><td>{{side}}</td><td class="n">{{point}}</td><td class="n">{{sublayer}}</td><td class="n">{{depth}}</td><td class="n">{{curve}}</td><td>{{meaning}}</td></tr>
{{/warnings}}
</tbody>
</table>
{{/hasWarnings}}
{{^hasWarnings}}<p>None: every sublayer's final pressure lies on its curve.</p>{{/hasWarnings}}
</section>
<section id="distortion">
<h2>6. Angular distortion between neighbouring points</h2>
<p>Each point with its three nearest{{#named}} in its structure{{/named}}; the angular distortion is the differential settlement over the distance, &#946; = |&#916;s| / L, the category Bjerrum's limit it does not exceed (1/750 none, 1/500 machinery, 1/300 beyond safe limit, 1/150 panel cracking, above: structural).</p>
{{#hasPairs}}
<table>
<thead><tr>{{#named}}<th>Structure</th>{{/named}}<th>Points</th><th>L ({{units.length}})</th><th>&#916;s ({{units.settlement}})</th><th>&#946;</th><th>Category</th>{{#hasDifferentialLimit}}<th>&#916;s limit</th>{{/hasDifferentialLimit}}{{#hasAngularLimit}}<th>&#946; limit</th>{{/hasAngularLimit}}</tr></thead>
<tbody>
{{#pairs}}<tr>{{#named}}<td>{{structure}}</td>{{/named}}<td>{{first}} - {{second}}</td><td class="n">{{distance}}</td><td class="n">{{differential}}</td><td class="n">{{ratio}}</td><td class="cat-{{category}}">{{category}}</td>{{#differentialLimit}}<td class="check-{{check}}">{{text}}</td>{{/differentialLimit}}{{#angularLimit}}<td class="check-{{check}}">{{text}}</td>{{/angularLimit}}</tr>
{{/pairs}}
</tbody>
</table>
{{/hasPairs}}
{{^hasPairs}}<p>None: {{#named}}no structure has two points{{/named}}{{^named}}the deck has fewer than two points{{/named}}.</p>{{/hasPairs}}
</section>
</main>
</body>
</html>
)";
  return page;
}

const std::string& indexTemplate() {
  static const std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="fsa {{version}}">
<title>Settlement reports</title>
<style>{{{style}}}</style>
</head>
<body>
<header>
<h1>Settlement reports</h1>
<p class="title2">{{count}} decks, fsa {{version}}</p>
</header>
<main>
<table>
<thead><tr><th>Deck</th><th>Title</th><th>Largest settlement</th><th>Largest angular distortion</th><th>End</th></tr></thead>
<tbody>
{{#decks}}<tr><td>{{#page}}<a href="{{page}}">{{deck}}</a>{{/page}}{{^page}}{{deck}}{{/page}}</td><td>{{title}}</td><td class="n">{{largest}}</td><td class="n{{#category}} cat-{{category}}{{/category}}">{{beta}}</td><td>{{#failure}}{{failure}}{{/failure}}{{^failure}}normal{{/failure}}</td></tr>
{{/decks}}
</tbody>
</table>
</main>
</body>
</html>
)";
  return page;
}

}  // namespace fsa
