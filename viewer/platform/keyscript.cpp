/*
 * Turns the text of a key script into a list of ScriptStep values, or into a one-line error naming
 * the first step that cannot be read. parse_key_script hands the text to a Parser, which skips
 * white space and comments, picks a reader by how the next step begins, and appends to the
 * caller's list. Single keys end in one_key, which takes a character, a code number or a name;
 * names are looked up in a table built on the first lookup. The result is numeric key codes, so
 * whoever plays the steps needs no key names.
 */
#include "viewer/platform/keyscript.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "viewer/platform/keycodes.h"

namespace plat {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 can be.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void add_function_keys(std::map<std::string, int>& names) {
  // The order must match the enumerators of FnMod, since the index m is cast to it: "ctrl-f12" has
  // m = 2 and n = 12 and gives 138.
  const char* prefix[] = {"", "shift-", "ctrl-", "alt-"};
  for (int m = 0; m < 4; ++m)
    for (int n = 1; n <= 12; ++n)
      names[std::string(prefix[m]) + "f" + std::to_string(n)] =
          function_key(n, static_cast<FnMod>(m));
}

void add_letters_and_digits(std::map<std::string, int>& names) {
  for (char c = 'a'; c <= 'z'; ++c) {
    // Control letters run from 1 to 26, so some share a code with a named key: ctrl-h is 8 like
    // backspace, ctrl-i is 9 like tab, ctrl-m is 13 like enter.
    names[std::string("ctrl-") + c] = c - 'a' + 1;
    names[std::string("alt-") + c] = alt_letter(c);
  }
  for (int d = 0; d <= 9; ++d) names["alt-" + std::to_string(d)] = alt_digit(d);
}

std::map<std::string, int> build_names() {
  // Names must be entered in lower case, because the lookup lowers what it is given. The space bar
  // needs a name here since a bare space only separates steps.
  std::map<std::string, int> names = {
      {"enter", kEnter},         {"return", kEnter},        {"tab", kTab},
      {"shift-tab", kShiftTab},  {"esc", kEsc},             {"escape", kEsc},
      {"backspace", kBackspace}, {"bs", kBackspace},        {"space", ' '},
      {"up", kUp},               {"down", kDown},           {"left", kLeft},
      {"right", kRight},         {"home", kHome},           {"end", kEnd},
      {"pgup", kPgUp},           {"pgdn", kPgDn},           {"ins", kIns},
      {"del", kDel},             {"ctrl-left", kCtrlLeft},  {"ctrl-right", kCtrlRight},
      {"ctrl-up", kCtrlUp},      {"ctrl-down", kCtrlDown},  {"ctrl-home", kCtrlHome},
      {"ctrl-end", kCtrlEnd},    {"ctrl-pgup", kCtrlPgUp},  {"ctrl-pgdn", kCtrlPgDn},
      {"ctrl-ins", kCtrlIns},    {"ctrl-del", kCtrlDel},    {"ctrl-enter", kCtrlEnter},
      {"alt-minus", kAltMinus},  {"alt--", kAltMinus},      {"alt-=", kAltEquals},
      {"alt-equals", kAltEquals}};
  add_function_keys(names);
  add_letters_and_digits(names);
  return names;
}

// Reads one key of the one-key forms: a name, a single character or #N.
int one_key(std::string_view token) {
  // Tested before the other forms, so a lone "#" or "5" is that character. Case counts here,
  // unlike in names: "A" gives 65 and "a" gives 97. The token must not be empty, which both
  // callers ensure.
  if (token.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(token[0]);
    return c >= 32 && c <= 126 ? c : -1;
  }
  if (token[0] == '#') {
    int code = -1;
    auto [end, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), code);
    // The number has to fill the whole token, so "#12x" is refused, and it must fit in a byte
    // because key codes are queued as bytes.
    if (ec != std::errc() || end != token.data() + token.size() || code < 0 || code > 255)
      return -1;
    return code;
  }
  return key_code_by_name(token);
}

// The longest wait step: one hour of virtual time.
constexpr int kMaxWait = 360000;

// One pass over the text, with pos_ as the shared cursor: each reader starts at its step and
// leaves pos_ just behind it. The text is only viewed, so it must outlive the parser; paths are
// copied into the steps.
class Parser {
 public:
  Parser(std::string_view text, std::vector<ScriptStep>& steps, std::string& error)
      : text_(text), steps_(steps), error_(error) {}

  bool run() {
    while (skip_space()) {
      if (!step()) return false;
    }
    return true;
  }

 private:
  // Skips white space and comments; false at the end of the text.
  bool skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "//") {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return true;
      }
    }
    return false;
  }

  // Ends only at white space, so quotes and "//" inside a token are ordinary characters, and a
  // shot path cannot contain a space.
  std::string_view token() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Returns false in every case, so that a reader can report and give up in one return statement.
  bool fail(std::string_view what, std::string_view tok) {
    error_ = "key script, step " + std::to_string(step_number_) + ": " + std::string(what) +
             " '" + shown(tok) + "'";
    return false;
  }

  // A step as the one-line reason shows it: characters that are not printable as \xNN, and at
  // most 60 of them (an unterminated text would otherwise quote the rest of the file).
  static std::string shown(std::string_view tok) {
    constexpr std::size_t kShown = 60;
    std::string out;
    // The limit counts characters of the step, not of the output: 60 unprintable ones become 240
    // characters.
    for (std::size_t k = 0; k < tok.size() && k < kShown; ++k) {
      const unsigned char c = static_cast<unsigned char>(tok[k]);
      if (c >= 32 && c <= 126) {
        out += static_cast<char>(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      }
    }
    if (tok.size() > kShown) out += "...";
    return out;
  }

  bool step() {
    // Counts steps as written, from 1. A quoted text is one step here though it appends a key for
    // each character, so this number is no index into steps_.
    ++step_number_;
    // Must come before token(), which would cut a quoted text at its first space.
    if (text_[pos_] == '"') return quoted();
    const std::string_view tok = token();
    // Only the prefix is lowered for the comparison; the path keeps its case. A bare "shot:" is
    // too short to match and ends as an unknown key.
    if (tok.size() > 5 && lower(tok.substr(0, 5)) == "shot:") {
      steps_.push_back({ScriptStep::Kind::Shot, 0, 0, std::string(tok.substr(5)), {}});
      return true;
    }
    if (tok.size() > 5 && lower(tok.substr(0, 5)) == "wait:") return wait(tok);
    if (tok.size() > 1 && tok[0] == '@') return after_progress(tok);
    for (const char* word : {"click:", "drag:", "wheel:"})
      if (tok.size() > std::strlen(word) && lower(tok.substr(0, std::strlen(word))) == word)
        return mouse(tok, word);
    const int code = one_key(tok);
    if (code < 0) return fail("unknown key", tok);
    steps_.push_back({ScriptStep::Kind::Key, code, 0, {}, {}});
    return true;
  }

  bool after_progress(std::string_view tok) {
    // The first colon splits the step, so the key itself may be a colon: "@3::" means ':' after 3
    // units. "@3:Esc" stores code 27 and count 3.
    const std::size_t colon = tok.find(':');
    int count = -1;
    if (colon != std::string_view::npos) {
      auto [end, ec] = std::from_chars(tok.data() + 1, tok.data() + colon, count);
      if (ec != std::errc() || end != tok.data() + colon) count = -1;
    }
    // Also catches a missing colon, for which count is still -1; past this point colon + 1 cannot
    // wrap round to 0.
    if (count < 1) return fail("expected @K:KEY with K >= 1 in", tok);
    const int code = colon + 1 < tok.size() ? one_key(tok.substr(colon + 1)) : -1;
    if (code < 0) return fail("unknown key in", tok);
    steps_.push_back({ScriptStep::Kind::KeyAfterProgress, code, count, {}, {}});
    return true;
  }

  // A number from min to max that makes up all of text.
  static bool number(std::string_view text, int min, int max, int& value) {
    // std::from_chars accepts a minus sign but no plus sign or leading space, so "+2" is refused.
    // An out-of-range number is still stored in value, so callers must heed the result.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
  }

  static bool pixel(std::string_view text, int& x, int& y) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos &&
           number(text.substr(0, comma), 0, kScreenWidth - 1, x) &&
           number(text.substr(comma + 1), 0, kScreenHeight - 1, y);
  }

  static bool button(std::string_view text, MouseButton& b, bool& shift) {
    const std::string name = lower(text);
    shift = name == "shift-left";
    if (name == "left" || shift) b = MouseButton::Left;
    else if (name == "middle") b = MouseButton::Middle;
    else if (name == "right") b = MouseButton::Right;
    else return false;
    return true;
  }

  // click:X,Y[:BUTTON], drag:X1,Y1:X2,Y2[:BUTTON], wheel:X,Y:N.
  bool mouse(std::string_view tok, std::string_view word) {
    std::vector<std::string_view> parts;
    // Splits at each colon: "drag:1,2:3,4:right" gives "1,2", "3,4" and "right". A trailing colon
    // leaves an empty last part, which is then refused as a pixel, number or button.
    for (std::string_view rest = tok.substr(word.size());;) {
      const std::size_t colon = rest.find(':');
      parts.push_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest = rest.substr(colon + 1);
    }
    using Kind = MouseEvent::Kind;
    ScriptStep step{ScriptStep::Kind::Mouse, 0, 0, {}, {}};
    MouseButton b = MouseButton::Left;
    bool shift = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, n = 0;
    if (word == "wheel:") {
      if (parts.size() != 2 || !pixel(parts[0], x1, y1) || !number(parts[1], -100, 100, n) || n == 0)
        return fail("expected wheel:X,Y:N (X 0-639, Y 0-479, N -100..100 and not 0) in", tok);
      step.mouse.push_back({Kind::Wheel, MouseButton::None, x1, y1, false, n});
    } else {
      const bool drag = word == "drag:";
      const std::size_t points = drag ? 2 : 1;
      // The part count is checked first, and every later test depends on ok, so no missing part is
      // indexed.
      bool ok = parts.size() == points || parts.size() == points + 1;
      ok = ok && pixel(parts[0], x1, y1);
      if (ok && drag) ok = pixel(parts[1], x2, y2);
      if (!drag) x2 = x1, y2 = y1;
      if (ok && parts.size() == points + 1) ok = button(parts[points], b, shift);
      if (!ok)
        return fail(drag ? "expected drag:X1,Y1:X2,Y2[:BUTTON] (X 0-639, Y 0-479; BUTTON left, "
                           "middle, right or shift-left) in"
                         : "expected click:X,Y[:BUTTON] (X 0-639, Y 0-479; BUTTON left, middle, "
                           "right or shift-left) in",
                    tok);
      // Press and release go into a single step, so they are handed out together; for a click both
      // carry the same pixel.
      step.mouse.push_back({Kind::Press, b, x1, y1, shift, 0});
      step.mouse.push_back({Kind::Release, b, x2, y2, shift, 0});
    }
    steps_.push_back(std::move(step));
    return true;
  }

  bool wait(std::string_view tok) {
    int ticks = -1;
    // Skips the 5 characters of "wait:". The ticks are stored in the field that holds the unit
    // count of an "@K:KEY" step.
    auto [end, ec] = std::from_chars(tok.data() + 5, tok.data() + tok.size(), ticks);
    if (ec != std::errc() || end != tok.data() + tok.size() || ticks < 1 || ticks > kMaxWait)
      return fail("expected wait:N with N from 1 to 360000 in", tok);
    steps_.push_back({ScriptStep::Kind::Wait, 0, ticks, {}, {}});
    return true;
  }

  // A text ends on its own line: a line end before the closing quote (the
  // end of a --keys value is one) is a quote left open, not a character.
  bool quoted() {
    const std::size_t start = pos_++;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\n' || text_[pos_] == '\r')
        return fail("unterminated text", text_.substr(start, pos_ - start));
      char c = text_[pos_++];
      if (c == '\\' && pos_ < text_.size()) c = text_[pos_++];
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 32 || u > 126) return fail("only printable characters in", text_.substr(start, pos_ - start));
      steps_.push_back({ScriptStep::Kind::Key, u, 0, {}, {}});
    }
    if (pos_ >= text_.size()) return fail("unterminated text", text_.substr(start));
    ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int step_number_ = 0;
  std::vector<ScriptStep>& steps_;
  std::string& error_;
};

}  // namespace

int key_code_by_name(std::string_view name) {
  static const std::map<std::string, int> names = build_names();
  const auto it = names.find(lower(name));
  return it == names.end() ? -1 : it->second;
}

// On failure, steps keeps what was read before the bad step, so it is of use only when the result
// is true; error is written only on failure. An empty text succeeds with no steps.
bool parse_key_script(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  steps.clear();
  return Parser(text, steps, error).run();
}

}  // namespace plat
