/*
 * Turns tagged text into styled runs in one pass. Plain characters gather in a pending buffer,
 * which is flushed as a run under the current style whenever a tag takes effect. Each opening tag
 * saves the style before it on a stack, and its closing tag restores that style. Stripping joins
 * the parsed runs, so both functions agree on what counts as a tag.
 */
#include "Engine/UI/TextMarkup.h"

#include <charconv>

namespace Engine::UI {

namespace {

enum class Tag { Color, Bold, Italic, Size };

struct Open {
  Tag tag;
  TextRun style;  // the style in force before this tag opened
};

std::optional<Tag> TagNamed(std::string_view name) {
  if (name == "color") return Tag::Color;
  if (name == "b") return Tag::Bold;
  if (name == "i") return Tag::Italic;
  if (name == "size") return Tag::Size;
  return std::nullopt;
}

// Applies an opening tag "name" or "name=value" to `style`; false when it is not one we know.
bool ApplyOpening(std::string_view body, TextRun& style, Tag& tag) {
  auto eq = body.find('=');
  std::string_view name = body.substr(0, eq);
  auto t = TagNamed(name);
  if (!t) return false;
  tag = *t;
  if (eq == std::string_view::npos) {
    if (tag == Tag::Bold) style.bold = true;
    else if (tag == Tag::Italic) style.italic = true;
    else return false;  // color and size need a value
    return true;
  }
  std::string_view value = body.substr(eq + 1);
  if (tag == Tag::Color) {
    auto c = Color::TryParse(value);
    if (!c) return false;
    style.color = c;
    return true;
  }
  if (tag == Tag::Size) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a number, so "24px" is refused; zero is refused because it means the
    // field's own size.
    if (ec != std::errc{} || end != value.data() + value.size() || n <= 0) return false;
    style.size = n;
    return true;
  }
  // Reached by bold or italic with a value, such as "b=1", which stays as text.
  return false;
}

}  // namespace

std::vector<TextRun> ParseMarkup(std::string_view text, MarkupSyntax syntax) {
  std::vector<TextRun> runs;
  std::vector<Open> stack;
  TextRun style;
  std::string pending;

  // Must run before style changes, since pending text belongs to the old style. Equal neighbours
  // merge: "a[b][/b]c" gives one run "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
          last.size == style.size) {
        last.text += pending;
        pending.clear();
        return;
      }
    }
    TextRun r = style;
    r.text = std::move(pending);
    runs.push_back(std::move(r));
    pending.clear();
  };

  // Closes the nearest open tag of that kind, and anything opened inside it.
  auto CloseTag = [&](std::string_view name) {
    auto t = TagNamed(name);
    if (!t) return false;
    for (std::size_t k = stack.size(); k-- > 0;) {
      if (stack[k].tag != *t) continue;
      flush();
      style = stack[k].style;
      // Drops the inner tags too: in "[b]x[i]y[/b]z" the z is plain, and a later "[/i]" would find
      // nothing open and stay as text.
      stack.resize(k);
      return true;
    }
    return false;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == syntax.open) {
      auto end = text.find(syntax.close, i + 1);
      if (end != std::string_view::npos) {
        std::string_view body = text.substr(i + 1, end - i - 1);
        if (!body.empty() && body.front() == '/') {
          if (CloseTag(body.substr(1))) {
            i = end + 1;
            continue;
          }
        } else {
          // Works on a copy because flush and the stack entry below still need the old style.
          TextRun next = style;
          Tag tag{};
          if (ApplyOpening(body, next, tag)) {
            flush();
            stack.push_back({tag, style});
            style = next;
            i = end + 1;
            continue;
          }
        }
      }
    }
    // A refused tag gives up only its opening character here, and scanning resumes right after it:
    // in "[x[b]y" the "[x" stays as text and "[b]" still takes effect.
    pending += c;
    ++i;
  }
  flush();
  return runs;
}

std::string StripMarkup(std::string_view text, MarkupSyntax syntax) {
  std::string out;
  for (auto& r : ParseMarkup(text, syntax)) out += r.text;
  return out;
}

}  // namespace Engine::UI
