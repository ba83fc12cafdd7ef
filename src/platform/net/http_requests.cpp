#include "platform/net/http_requests.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/trace/trace.h"

namespace Engine::Net {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameNameIgnoringCase(h.first, name); });
}

std::string HeaderProblem(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name.empty()) return "a request header has no name";
    const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    if (breaks(name) || breaks(value)) return "request header \"" + name + "\" contains a line break";
    if (name.find(':') != std::string::npos) return "request header name \"" + name + "\" contains a colon";
  }
  return {};
}

std::string ShortenedText(std::string_view text) {
  constexpr std::size_t kWhole = 120;
  constexpr std::size_t kShown = 100;
  if (text.size() <= kWhole) return std::string(text);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void HttpClient::State::Remember(std::uint64_t id, const std::string& url, Completion done) {
  Entry* slot = Find(0);
  if (!slot) slot = &pending.emplace_back();
  slot->id = id;
  slot->url.assign(url);
  slot->done = std::move(done);
}

HttpClient::State::Entry* HttpClient::State::Find(std::uint64_t id) {
  for (Entry& entry : pending) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

bool HttpClient::State::Forget(std::uint64_t id) {
  Entry* entry = id == 0 ? nullptr : Find(id);
  if (!entry) return false;
  entry->id = 0;
  entry->done = nullptr;
  return true;
}

std::size_t HttpClient::State::Count() const {
  return static_cast<std::size_t>(std::count_if(pending.begin(), pending.end(), [](const Entry& e) { return e.id != 0; }));
}

void HttpClient::State::Complete(std::uint64_t id, HttpResponse response) {
  Entry* found = id == 0 ? nullptr : Find(id);
  if (!found) return;  // disposed meanwhile
  Completion done = std::move(found->done);
  found->id = 0;
  found->done = nullptr;
  if (Trace::On()) {
    Trace::Write("net.response", {{"url", found->url},
                                  {"status", response.status},
                                  {"error", response.failure},
                                  {"text", ShortenedText(response.body)}});
  }
  done(std::move(response));
}

}  // namespace Engine::Net
