/*
 * Builds the messages that end a run, and throws or completes the RunEnd carrying them. An end
 * raised with its file name has its place at once; one from a deck gets it later.
 */
#include "records/run_end.hpp"

namespace fsa {

std::string placeText(const std::string& file, SourcePosition where) {
  std::string place = file;
  if (where.line > 0) place += ":" + std::to_string(where.line);
  if (where.line > 0 && where.column > 0) place += ":" + std::to_string(where.column);
  return place + ": ";
}

std::string placedText(const std::string& file, SourcePosition where, const std::string& text,
                       const std::string& item) {
  std::string placed = placeText(file, where) + text;
  if (!item.empty()) placed += " (" + item + ")";
  return placed;
}

void endRunIn(int status, const std::string& file, SourcePosition where, const std::string& text,
              const std::string& item) {
  throw RunEnd{status, placedText(file, where, text, item), where, file, item};
}

RunEnd placedInDeck(RunEnd end, const std::string& deck) {
  // Once a non-empty name is set the end no longer awaits one, so a second call cannot add the
  // place twice.
  if (!end.awaitsDeckName()) return end;
  end.message = placeText(deck, *end.where) + end.message;
  end.file = deck;
  return end;
}

}  // namespace fsa
