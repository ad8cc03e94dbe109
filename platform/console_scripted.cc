/*
 * Hands fed keys back first in, first out; a queued end mark becomes EndRequested, with the signal
 * taken from its scan field.
 */
#include "platform/console_scripted.h"

namespace platform {

void ScriptedConsole::type(std::string_view text) {
  for (char c : text) feed(key::character(c));
}

Key ScriptedConsole::read_key() {
  if (keys_.empty()) throw ScriptEnded();
  const Key k = keys_.front();
  keys_.pop_front();
  if (k.code == kEndMark) throw EndRequested(k.scan);
  return k;
}

std::optional<Key> ScriptedConsole::poll_key() {
  // Tested first, so an empty queue gives no key instead of ScriptEnded; an end mark still throws.
  if (keys_.empty()) return std::nullopt;
  return read_key();
}

}  // namespace platform
