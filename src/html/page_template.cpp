/*
 * Supplies the fixed text of the HTML report and of the index over several reports: style sheets
 * and mustache templates, handed out as strings that are built on first use and then shared. The
 * page template takes in the title block's template as text, so a single render with a single set
 * of data fills both. Style sheets and pictures enter through triple braces, unescaped, while
 * values in double braces are escaped. Data, templates and styles are tied together by spelling: a
 * key, a class such as cat-machinery or check-fail, or an anchor must read the same wherever it is
 * used.
 */
#include "html/page_template.hpp"

namespace fsa {

// The screen rules come first and the @media print block last, so that at equal specificity the
// print rules win. The cat- classes are put together in the templates as "cat-" plus the
// category's text, so a category machinery picks .cat-machinery; a category renamed in the data
// but not here loses its colour without any error. Two profiles at 48.5% take 97% of the width,
// and space-between leaves the other 3% as the gap.
const std::string& pageStyle() {
  // Print: no page size of our own, so the reader's paper holds. The first
  // page holds the title, the summary and the plan, which takes whatever
  // height the summary leaves; after it the sections follow on, small
  // tables side by side, the profiles two abreast; no row, small table or
  // picture cut, table heads repeated.
  static const std::string style = R"(
body{font-family:"DejaVu Sans","Liberation Sans",Arial,sans-serif;font-size:10pt;line-height:1.35;color:#111;max-width:60rem;margin:1.5rem auto;padding:0 1rem}
header h1{font-size:1.35rem;margin:0}header p.title2{font-size:1.05rem;margin:.2rem 0 .6rem;font-weight:600}
header dl{display:grid;grid-template-columns:max-content auto;gap:.1rem 1rem;margin:.4rem 0 1rem}header dt{color:#555}header dd{margin:0}
h2{font-size:1.2rem;border-bottom:2px solid #345;padding-bottom:.15rem;margin:1.6rem 0 .5rem}
h3{font-size:1rem;margin:.9rem 0 .3rem}
table{border-collapse:collapse;margin:.3rem 0 .8rem}
th,td{border:1px solid #b8bec6;padding:.12rem .45rem;vertical-align:top}
thead th{background:#e8ecf1;font-weight:600;text-align:center}
td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
th.r{text-align:left;font-weight:normal;background:#f4f6f8}
table.summary td.n{font-weight:600}
.cat-none{background:#e6f4e6}.cat-machinery{background:#f3f6d8}.cat-beyond-safe-limit{background:#fcebc8}
.cat-panel-cracking{background:#f9d3b8}.cat-structural{background:#f2b8b8}.cat-undefined{background:#e4e4e4}
.blocks{display:flex;flex-wrap:wrap;gap:0 1.6rem;align-items:flex-start}
.blocks>div{min-width:0}
.curve{max-width:15rem}.curve p{font-weight:600;margin:.4rem 0 .1rem}
table.history,table.sublayers{font-size:.86em}
table.history{width:min-content}
table.history th,table.history td,table.sublayers th,table.sublayers td{padding:.05rem .3rem}
table.history thead th{text-align:left}
table.history tbody th{background:#e8ecf1;font-weight:600}
table.history tr.end td{font-weight:700}
table.sublayers tbody.total td{font-weight:600}
figure{margin:1rem 0}figure svg{display:block;width:100%;height:auto}
.profiles{display:flex;flex-wrap:wrap;justify-content:space-between}
figure.profile{width:48.5%;margin:.8rem 0}
figcaption{font-size:.92rem;color:#333;margin-top:.3rem}
p.note{color:#444;font-size:.92rem;margin:.3rem 0}
a{color:#1a4f8b}
@media print{
@page{margin:12mm}
body{max-width:none;margin:0;padding:0;font-size:9pt}
header h1{font-size:13pt}header p.title2{font-size:10.5pt;margin:.1rem 0 .3rem}
header dl{display:flex;flex-wrap:wrap;gap:0 .5rem;margin:.2rem 0 .3rem;font-size:8.5pt}header dd{margin-right:1rem}
.front h2{margin-top:.5rem}
table.summary{width:100%;font-size:8.5pt}table.summary th,table.summary td{padding:.06rem .35rem}
.front{display:flex;flex-direction:column;height:100vh;break-after:page}
.front>section{flex:1 1 0;min-height:0;display:flex;flex-direction:column}
figure.plan{flex:1 1 0;min-height:80mm;display:flex;flex-direction:column;margin:.4rem 0 0}
figure.plan svg{flex:1 1 0;min-height:0;height:auto}
h2{margin-top:1.2rem}
h2,h3,.curve p,p.note{break-after:avoid}
figure.time{max-width:165mm}
table.history,table.sublayers{line-height:1.2}
.curve{max-width:54mm}
thead{display:table-header-group}
tr,figure,dl,.curve,.keep,table.history{break-inside:avoid}
#figures{break-before:page}
figure.profile{margin:.3rem 0 .6rem}
details>summary{list-style:none}
a{color:inherit;text-decoration:none}
.cat-none,.cat-machinery,.cat-beyond-safe-limit,.cat-panel-cracking,.cat-structural,.cat-undefined,thead th,table.history tbody th{print-color-adjust:exact;-webkit-print-color-adjust:exact}
}
)";
  // In print, .front is a column 100vh high: the header keeps its own height, and the section,
  // then the plan, then its svg grow into what is left. The min-height:0 rules let the section and
  // the svg shrink below their natural size; without them a tall plan would push the front matter
  // over the page. The plan figure still holds at least 80mm. print-color-adjust:exact is needed
  // because browsers commonly drop background colours when printing, and the categories would lose
  // theirs.
  return style;
}

// These rules build on pageStyle() and do not replace it: only border-color is set on the cells
// here, while the width and style of their borders come from the general th,td rule there. The
// check- classes are not limited to the title block; the page's limits table, the results and the
// pairs use them too, so a page showing checks needs this text even when it has no title block.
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
  // A check's colour equals that of a category in pageStyle(): pass is the green of none, fail the
  // red of structural, unknown the grey of undefined. The colours are written out in both places,
  // so a change to one has to be made in the other as well. With white-space:pre-line the line
  // breaks of a value show, but runs of blanks still shrink to one.
  return style;
}

// Renders nothing when titleBlock is false, so a page without a project gets no empty frame. The
// table is four columns wide: a row of two cells gives label, value, label, value. A cell that
// stands alone in its row sets alone, and its value then spans three columns, 1 + 3 = 4, which
// keeps the row as wide as the others. Three cells in a row would break this layout.
const std::string& titleBlockTemplate() {
  // The text opens with its section tag and ends with a newline after the closing tag, so that
  // both tags keep a line of their own once the block is joined into the page, where <header>
  // follows directly. The value is escaped, and its line breaks pass through as plain newlines;
  // the style sheet, not a <br>, makes them visible.
  static const std::string block = R"({{#titleBlock}}
<table class="title-block" id="title-block">
<tbody>
{{#rows}}<tr>{{#cells}}<th scope="row">{{label}}</th><td{{#alone}} colspan="3"{{/alone}}>{{value}}</td>{{/cells}}</tr>
{{/rows}}
</tbody>
</table>
{{/titleBlock}}
)";
  // The block opens and closes its own section, so the string is a complete template by itself as
  // well as a part of pageTemplate(). Its key titleBlock must be found from wherever it is joined
  // in; in the page that is the top level of the data.
  return block;
}

// A key is looked up in the innermost section first and then outwards: inside largest, value is
// that item's own while units.settlement comes from the top. An inner key hides an outer one of
// the same name, as points does in curves and in sublayerTables. A key left out of an item
// therefore falls through: a history row without its own construction would find the one of time
// and turn bold, so each row has to carry it, false included.
const std::string& pageTemplate() {
  // A section over a list repeats its whole body for each item, so a table head cannot stand
  // inside it; flags such as hasAreas and hasWarnings wrap the head and the table once, and their
  // inverse gives the sentence for the empty case. In a history table span must be columns less
  // one: with a secondary column 3 and 2, without it 2 and 1. The lead and rest tables have the
  // same body, lead being kept with the heading in print; edit both together.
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
<main>
<div class="front">
)" + titleBlockTemplate() + R"(<header>
<h1>{{title1}}</h1>
<p class="title2">{{title2}}</p>
<dl>
<dt>Deck</dt><dd>{{deckFile}}</dd>
<dt>Units</dt><dd>{{unitSystem}}: lengths in {{units.length}}, pressures in {{units.pressure}}, settlements in {{units.settlement}}</dd>
<dt>Program</dt><dd>fsa {{version}}</dd>
</dl>
</header>
<section id="summary">
<h2>1. Summary</h2>
{{#summary}}
<table class="summary">
<thead><tr><th>Quantity</th><th>Points</th><th>Value</th></tr></thead>
<tbody>
<tr><th class="r">Largest total settlement</th>{{#largest}}<td>point {{point}}</td><td class="n">{{value}} {{units.settlement}}</td>{{/largest}}{{^largest}}<td colspan="2">none (no finite settlement)</td>{{/largest}}</tr>
<tr><th class="r">Smallest total settlement</th>{{#smallest}}<td>point {{point}}</td><td class="n">{{value}} {{units.settlement}}</td>{{/smallest}}{{^smallest}}<td colspan="2">none (no finite settlement)</td>{{/smallest}}</tr>
<tr><th class="r">Largest differential settlement between neighbours</th>{{#differential}}<td>points {{first}} and {{second}}</td><td class="n">{{quotedDifferential}} {{units.settlement}}</td>{{/differential}}{{^differential}}<td colspan="2">none (fewer than two points)</td>{{/differential}}</tr>
<tr><th class="r">Largest angular distortion between neighbours</th>{{#beta}}<td>points {{first}} and {{second}}</td><td class="n cat-{{category}}">{{ratio}} ({{category}})</td>{{/beta}}{{^beta}}<td colspan="2">none (no pair with a finite value)</td>{{/beta}}</tr>
{{#time}}<tr><th class="r">Settlement with time{{#removal}} (the final primary settlement of the permanent loads, without the surcharge){{/removal}}</th><td colspan="2">{{largest}}</td></tr>
{{#slowest}}<tr><th class="r">Slowest appreciable t90</th><td colspan="2">{{text}}</td></tr>{{/slowest}}
{{#surcharge}}<tr><th class="r">Surcharge</th><td colspan="2">{{text}}</td></tr>{{/surcharge}}
{{/time}}<tr><th class="r">Curve warnings</th><td><a href="#warnings">{{belowCurve}} below, {{aboveCurve}} above the curve</a></td><td class="n">{{warnings}}</td></tr>
</tbody>
</table>
{{#beta}}<p class="note">Category {{category}}: {{meaning}} (Bjerrum's limits for framed buildings).</p>{{/beta}}
<p class="note">{{counts}}</p>
{{/summary}}
{{^named}}<p class="note">All points are treated as one structure: each is paired with its three nearest, wherever they stand.</p>{{/named}}
{{#plan}}
<figure id="{{id}}" class="plan">
{{{svg}}}
<figcaption>Figure {{number}}. {{caption}}</figcaption>
</figure>
{{/plan}}
</section>
</div>
{{#projectChecks}}
<section id="checks" aria-label="Limits and structures">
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
</section>
{{/projectChecks}}
<section id="problem">
<h2>2. Problem</h2>
<div class="blocks">
<div>
<h3>Control parameters</h3>
<table>
<tbody>
{{#control}}<tr><th class="r">{{name}}</th><td class="n">{{value}}</td></tr>
{{/control}}
</tbody>
</table>
</div>
<div>
<h3>Soil layers</h3>
<table>
<thead><tr><th>Layer</th><th>Top ({{units.length}})</th><th>Bottom ({{units.length}})</th><th>{{units.unitWeightName}} ({{units.unitWeight}})</th><th>Curve</th><th>Thickness factor</th><th>Sublayers</th></tr></thead>
<tbody>
{{#layers}}<tr><td class="n">{{number}}</td><td class="n">{{top}}</td><td class="n">{{bottom}}</td><td class="n">{{unitWeight}}</td><td class="n">{{curve}}</td><td class="n">{{factor}}</td><td class="n">{{sublayers}}</td></tr>
{{/layers}}
</tbody>
</table>
</div>
</div>
<h3>Soil compressibility curves</h3>
<div class="blocks">
{{#curves}}
<div class="curve">
<p>Curve {{number}}{{#hasTitle}}: {{title}}{{/hasTitle}}</p>
<table>
{{#pointCurve}}<thead><tr><th>Strain F (%)</th><th>Pressure P ({{units.pressure}})</th></tr></thead>
<tbody>
{{#points}}<tr><td class="n">{{strain}}</td><td class="n">{{pressure}}</td></tr>
{{/points}}</tbody>{{/pointCurve}}
{{#slope}}<tbody><tr><th class="r">{{#logarithmic}}Slope of the F (%) - log P line, per log cycle{{/logarithmic}}{{^logarithmic}}Slope of the F (%) - P line, per {{units.pressure}}{{/logarithmic}}</th><td class="n">{{value}}</td></tr></tbody>{{/slope}}
</table>
</div>
{{/curves}}
</div>
<div class="blocks">
<div>
<h3>Settlement points</h3>
<table>
<thead><tr><th>Point</th><th>X ({{units.length}})</th><th>Y ({{units.length}})</th><th>First layer</th></tr></thead>
<tbody>
{{#points}}<tr><td class="n">{{no}}</td><td class="n">{{x}}</td><td class="n">{{y}}</td><td class="n">{{firstLayer}}</td></tr>
{{/points}}
</tbody>
</table>
</div>
<div>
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
</div>
</div>
<h3>Pile foundation</h3>
{{#piles}}
<p>Pile kind {{kind}}: {{note}}.</p>
<table>
<thead><tr><th>Pile cap</th><th>Cap X ({{units.length}})</th><th>Cap Y ({{units.length}})</th><th>XLEN ({{units.length}})</th><th>YLEN ({{units.length}})</th><th>Depth to cap ({{units.length}})</th><th>Depth without friction ({{units.length}})</th><th>Pile length: tip depth ({{units.length}})</th><th>Vertical load ({{units.force}})</th></tr></thead>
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
{{#time}}
<div class="keep">
<h3>Settlement with time of each point</h3>
<p class="note">The final primary settlement is {{#removal}}that of the permanent loads alone, without the surcharge; the surcharge comes off at {{removalTime}} {{units.time}}, and the time it could have come off is given where it adds at least a tenth to that final{{/removal}}{{^removal}}the total of the results{{/removal}}; t50 and t90 are the times to half and nine tenths of it. {{#construction}}The row in bold is the end of construction, {{.}} {{units.time}}, when the last load is on. {{/construction}}Settlements include the secondary compression, given apart where there is some.</p>
{{#hasDrains}}<ul class="drains">{{#drains}}<li>Vertical drains {{name}}: {{text}}</li>{{/drains}}</ul>{{/hasDrains}}
<div class="blocks">
{{#lead}}
<table class="history">
<thead><tr><th colspan="{{columns}}">Point {{no}}</th></tr></thead>
<tbody>
<tr><th class="r" colspan="{{span}}">Final primary ({{units.settlement}})</th><td class="n">{{finalPrimary}}</td></tr>
<tr><th class="r" colspan="{{span}}">t50 ({{units.time}})</th><td class="n">{{t50}}</td></tr>
<tr><th class="r" colspan="{{span}}">t90 ({{units.time}})</th><td class="n">{{t90}}</td></tr>
{{#removal}}<tr><th class="r" colspan="{{span}}">At the removal ({{units.settlement}})</th><td class="n">{{atRemoval}}</td></tr>
<tr><th class="r" colspan="{{span}}">Still to come after it ({{units.settlement}})</th><td class="n">{{residual}}</td></tr>
<tr><th class="r" colspan="{{span}}">Could have come off at ({{units.time}})</th><td class="n">{{ready}}</td></tr>
{{/removal}}<tr><th>Time ({{units.time}})</th><th>Settlement ({{units.settlement}})</th>{{#creeps}}<th>Secondary ({{units.settlement}})</th>{{/creeps}}</tr>
{{#rows}}<tr{{#construction}} class="end"{{/construction}}><td class="n">{{time}}</td><td class="n">{{settlement}}</td>{{#secondary}}<td class="n">{{value}}</td>{{/secondary}}</tr>
{{/rows}}
</tbody>
</table>
{{/lead}}
</div>
</div>
<div class="blocks">
{{#rest}}
<table class="history">
<thead><tr><th colspan="{{columns}}">Point {{no}}</th></tr></thead>
<tbody>
<tr><th class="r" colspan="{{span}}">Final primary ({{units.settlement}})</th><td class="n">{{finalPrimary}}</td></tr>
<tr><th class="r" colspan="{{span}}">t50 ({{units.time}})</th><td class="n">{{t50}}</td></tr>
<tr><th class="r" colspan="{{span}}">t90 ({{units.time}})</th><td class="n">{{t90}}</td></tr>
{{#removal}}<tr><th class="r" colspan="{{span}}">At the removal ({{units.settlement}})</th><td class="n">{{atRemoval}}</td></tr>
<tr><th class="r" colspan="{{span}}">Still to come after it ({{units.settlement}})</th><td class="n">{{residual}}</td></tr>
<tr><th class="r" colspan="{{span}}">Could have come off at ({{units.time}})</th><td class="n">{{ready}}</td></tr>
{{/removal}}<tr><th>Time ({{units.time}})</th><th>Settlement ({{units.settlement}})</th>{{#creeps}}<th>Secondary ({{units.settlement}})</th>{{/creeps}}</tr>
{{#rows}}<tr{{#construction}} class="end"{{/construction}}><td class="n">{{time}}</td><td class="n">{{settlement}}</td>{{#secondary}}<td class="n">{{value}}</td>{{/secondary}}</tr>
{{/rows}}
</tbody>
</table>
{{/rest}}
</div>
{{/time}}
{{#sublayerTables}}
<div{{#whole}} class="keep"{{/whole}}>
{{#first}}
<h3>Stress increase and settlement of each sublayer</h3>
<p class="note">For each sublayer its centre depth, overburden pressure p0 and initial strain F0, and below each point the average stress increase &#916;p over the sublayer and the sublayer's settlement s; a dash above the first sublayer counted at the point.</p>
{{/first}}
<table class="sublayers">
<thead>
<tr><th rowspan="2">Sub&shy;layer</th><th rowspan="2">Depth ({{units.length}})</th><th rowspan="2">p0 ({{units.pressure}})</th><th rowspan="2">F0 (%)</th>{{#points}}<th colspan="2" id="{{anchor}}">Point {{no}}</th>{{/points}}</tr>
<tr>{{#points}}<th>&#916;p ({{units.pressure}})</th><th>s ({{units.settlement}})</th>{{/points}}</tr>
</thead>
<tbody>
{{#rows}}<tr><td class="n">{{number}}</td><td class="n">{{depth}}</td><td class="n">{{overburden}}</td><td class="n">{{strain}}</td>{{#cells}}<td class="n">{{stress}}</td><td class="n">{{settlement}}</td>{{/cells}}</tr>
{{/rows}}
</tbody>
<tbody class="total"><tr><th class="r" colspan="4">Total settlement ({{units.settlement}})</th>{{#points}}<td class="n" colspan="2">{{total}}</td>{{/points}}</tr></tbody>
</table>
</div>
{{/sublayerTables}}
</section>
<section id="figures">
<h2>4. Figures</h2>
{{#hasProfiles}}
<div class="profiles">
{{#profiles}}
<figure id="{{id}}" class="profile">
{{{svg}}}
<figcaption>Figure {{number}}. {{caption}}</figcaption>
</figure>
{{/profiles}}
</div>
{{/hasProfiles}}
{{#timeFigure}}
<figure id="{{id}}" class="time">
{{{svg}}}
<figcaption>Figure {{number}}. {{caption}}</figcaption>
</figure>
{{/timeFigure}}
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
<p>Each point with its three nearest{{#named}} in its structure{{/named}}. The angular distortion is the differential settlement over the distance, &#946; = |&#916;s| / L, with &#916;s taken in {{units.length}} as L is; each pair's category is the first of Bjerrum's limits its &#946; does not exceed: up to 1/750 none, 1/500 machinery, 1/300 beyond safe limit, 1/150 panel cracking, above 1/150 structural.</p>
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
  // Heads and cells of optional columns hang on different keys: totalLimit with each point's
  // limit, hasDifferentialLimit with each pair's differentialLimit, hasAngularLimit with
  // angularLimit, creeps with secondary. Each couple must be present or absent together, or the
  // cells shift under the wrong heads. Bjerrum's limits are plain words in the text, so they do
  // not follow a change in how categories are chosen. By that text 20 mm over 6 m is 0.02 / 6 =
  // 1/300, which does not exceed 1/300: beyond safe limit.
  return page;
}

// One row per deck, in the order of the list. A deck with page gets a link, one without shows its
// bare name; the End column shows the failure's text, or normal when there is none. For absence
// these keys should be false or left out, not an empty text, since mustache skips a section for
// false, a missing key or an empty list. The count in the heading is a value of its own, not taken
// from the list.
const std::string& indexTemplate() {
  // The style is set in with triple braces because a style element's content is not decoded by the
  // browser: escaped, the > in .blocks>div and the quotes round the font names would reach it as
  // entities and spoil the rules. The markup relies on classes of pageStyle(), such as title2, n
  // and the cat- ones, and uses no check- or title-block class.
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
  // The blank before cat- sits inside the category section, so a deck with category machinery gets
  // the class "n cat-machinery" and one without gets plain "n". As in the other templates, the raw
  // string ends at the first closing parenthesis directly followed by a double quote, so that pair
  // must not occur in the HTML. The reference returned is to a function's static and stays valid
  // until the program ends.
  return page;
}

}  // namespace fsa
