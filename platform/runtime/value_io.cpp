#include "platform/runtime/value_io.h"

#include <map>
#include <optional>

#include "platform/values/picture.h"

namespace qv::rt {

namespace {
// Windows show the same few pictures again and again; parse each once. The run-time runs on one
// OS thread, so the cache needs no lock.
const Picture* pictureFor(const std::string& text) {
  static std::map<std::string, std::optional<Picture>, std::less<>> cache;
  auto it = cache.find(text);
  if (it == cache.end()) it = cache.emplace(text, Picture::parse(text)).first;
  return it->second ? &*it->second : nullptr;
}
}  // namespace

std::string formatValue(const std::string& picture, const Cell& c) {
  if (!isBound(c)) return "";
  if (picture.empty()) return c.text();
  const Picture* p = pictureFor(picture);
  return p ? p->format(c) : c.text();
}

bool deformatValue(const std::string& picture, std::string_view text, const Cell& c,
                   std::string* why) {
  if (!isBound(c)) return true;
  if (picture.empty()) return c.setText(text, why);
  const Picture* p = pictureFor(picture);
  if (!p) {
    if (why) *why = "the field's display format \"" + picture + "\" is not known";
    return false;
  }
  return p->deformat(text, c, why);
}

}  // namespace qv::rt
