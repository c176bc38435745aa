/*
 * Turns typed values into text records, either by walking an edit list of fields, literals, skips
 * and groups or in a free layout wrapped at a fixed width. Both ways build one line at a time in a
 * RecordBuffer, which hands it to the output channel when the record ends. A value whose type does
 * not suit its field, or a line beyond the buffer, throws std::logic_error; records emitted before
 * that have already gone to the channel.
 */
#include "records/record_writer.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

#include "records/field_format.hpp"

namespace fsa {

namespace {

/// The record under construction: a cursor and a high-water mark. Columns
/// skipped by positioning become blanks only when something is written to
/// their right, so positioning never adds trailing blanks.
class RecordBuffer {
 public:
  explicit RecordBuffer(OutputFile& out) : out_(out) {}

  void put(const char* text, int length) {
    if (cursor_ + length > kCapacity) throw std::logic_error("record longer than its buffer");
    // Fills the gap left by skip. After "AB" and a skip of 3 the mark is 2 and the cursor 5, so
    // columns 2 to 4 are blanked before the new text lands at 5.
    if (cursor_ > highWater_) {
      std::memset(line_ + highWater_, ' ', static_cast<std::size_t>(cursor_ - highWater_));
    }
    std::memcpy(line_ + cursor_, text, static_cast<std::size_t>(length));
    cursor_ += length;
    // Text put to the left of the mark must not shorten the record.
    highWater_ = std::max(highWater_, cursor_);
  }

  // The capacity is checked by the next put, so a skip with nothing after it leaves no trace in
  // the record.
  void skip(int columns) { cursor_ += columns; }
  int cursor() const { return cursor_; }

  // With nothing put this writes an empty record. Old bytes may stay in line_, because put
  // overwrites or blanks every column below the new mark.
  void emit() {
    out_.writeRecord(std::string_view(line_, static_cast<std::size_t>(highWater_)));
    cursor_ = 0;
    highWater_ = 0;
  }

 private:
  static constexpr int kCapacity = 1024;
  OutputFile& out_;
  char line_[kCapacity];
  int cursor_ = 0;
  int highWater_ = 0;
};

void putTextField(RecordBuffer& record, int width, std::string_view text) {
  int length = static_cast<int>(text.size());
  // Short text is set to the right and long text keeps its left part: in width 5 "AB" gets three
  // blanks before it, in width 3 "ABCDE" becomes "ABC".
  if (width >= length) {
    char blanks[kMaxFieldWidth];
    int pad = width - length;
    while (pad > 0) {
      // A text field may be wider than the blank array, so the padding goes out in pieces.
      int chunk = std::min(pad, kMaxFieldWidth);
      std::memset(blanks, ' ', static_cast<std::size_t>(chunk));
      record.put(blanks, chunk);
      pad -= chunk;
    }
    record.put(text.data(), length);
  } else {
    record.put(text.data(), width);
  }
}

void putField(RecordBuffer& record, const EditItem& item, int scale, const FieldValue& value) {
  char field[kMaxFieldWidth];
  switch (item.kind) {
    case EditKind::textField:
      if (value.kind != FieldValue::Kind::text) throw std::logic_error("A edit needs a text");
      putTextField(record, item.width, value.text);
      return;
    case EditKind::intField:
      if (value.kind != FieldValue::Kind::integer)
        throw std::logic_error("I edit needs an integer");
      formatIntegerField(field, item.width, value.integer);
      break;
    // The walk handles literals, skips, slashes, scales and groups itself, so what arrives here is
    // a field.
    default:
      if (value.kind != FieldValue::Kind::real) throw std::logic_error("F edit needs a real");
      formatRealField(field, item.width, item.decimals, scale, value.real);
      break;
  }
  record.put(field, item.width);
}

}  // namespace

void writeFixedRecords(OutputFile& out, const EditList& list, std::span<const FieldValue> values) {
  RecordBuffer record(out);
  struct Pass {
    int begin;
    int remaining;
  };
  // One entry for each open group: the list must nest at most eight deep and pair every groupEnd
  // with a groupBegin.
  std::array<Pass, 8> groups{};
  int depth = 0;
  int scale = 0;
  std::size_t next = 0;
  std::size_t usedAtStart = 0;
  int index = 0;
  for (;;) {
    if (index == list.count) {
      if (next == values.size()) break;
      // A whole pass that used no value would repeat forever, so it is stopped here.
      if (next == usedAtStart) throw std::logic_error("edit list has no field for the values");
      // Values remain: a new record, and the walk resumes at the last
      // top-level group with its repeat count, or at the first item.
      record.emit();
      usedAtStart = next;
      index = list.reversionStart;
      // Open groups are forgotten, but scale keeps its last setting into the new record.
      depth = 0;
      continue;
    }
    const EditItem& item = list.items[index];
    switch (item.kind) {
      case EditKind::literal:
        record.put(item.text.data(), static_cast<int>(item.text.size()));
        break;
      case EditKind::skip:
        record.skip(item.width);
        break;
      case EditKind::slash:
        record.emit();
        break;
      case EditKind::scale:
        scale = item.width;
        break;
      case EditKind::groupBegin:
        groups[depth++] = {index, item.repeat};
        break;
      case EditKind::groupEnd: {
        Pass& pass = groups[depth - 1];
        // With a repeat of 2 the first end leaves 1 and goes back, the second leaves 0 and closes
        // the group. The groupBegin itself is not run again, which would reset the count.
        if (--pass.remaining > 0) {
          index = pass.begin;  // the increment below steps into the group again
        } else {
          --depth;
        }
        break;
      }
      default:
        for (int k = 0; k < item.repeat; ++k) {
          // With the values used up the statement ends at the next field.
          if (next == values.size()) {
            record.emit();
            return;
          }
          putField(record, item, scale, values[next++]);
        }
        break;
    }
    ++index;
  }
  record.emit();
}

void writeFree(OutputFile& out, std::span<const FieldValue> values) {
  constexpr int kRecordWidth = 80;
  RecordBuffer record(out);
  for (const FieldValue& value : values) {
    char field[kMaxFieldWidth];
    const char* text = field;
    int width = 0;
    switch (value.kind) {
      case FieldValue::Kind::integer:
        formatFreeInteger(field, value.integer);
        width = kFreeIntegerWidth;
        break;
      case FieldValue::Kind::real:
        formatFreeReal(field, value.real);
        width = kFreeRealWidth;
        break;
      case FieldValue::Kind::text:
        text = value.text.data();
        width = static_cast<int>(value.text.size());
        break;
    }
    // A value is not split: at column 70 a width of 10 still fits, 11 starts a new record. The
    // cursor test keeps a text wider than 80 from leaving an empty record before it.
    if (record.cursor() > 0 && record.cursor() + width > kRecordWidth) record.emit();
    record.put(text, width);
  }
  // Also runs without any values, which gives one empty record.
  record.emit();
}

}  // namespace fsa
