/*
 * Translates the readable message source into the binary message file in two steps: a line-based
 * parser fills a list of HlpMessage, and hlp_layout turns that list into count, index and blocks.
 * The parser walks one view of the source with a position and a line counter that its methods
 * share. Its errors are thrown as Failure and turned into a returned text at hlp_parse, so no
 * Failure leaves this code. The limits the parser enforces are what let the layout store its
 * numbers in one or two bytes without a check.
 */
#include "viewer/console/hlp_compile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace viewer {

// The codes lie below 32, so a symbol cell never coincides with a printable ASCII cell.
const HlpSymbol hlp_symbols[] = {
    {"→", 1},  {"←", 2},  {"↑", 3},  {"↓", 4},  {"↵", 5},  {"☑", 6},
    {"☐", 7},  {"■", 8},  {"⌥", 11}, {"⌃", 12}, {"⟦", 14}, {"✓", 15},
    {"⟧", 16}, {"═", 17}, {"█", 18}, {"▄", 19}, {"▀", 20},
};
const int hlp_symbol_count = sizeof hlp_symbols / sizeof hlp_symbols[0];

namespace {

// Carries the bare reason; hlp_parse puts the line number in front, taken from the parser where it
// stopped.
struct Failure {
  std::string what;
};

// Splits a block line "|cells|" into cell codes; ASCII as is, symbols by table.
std::vector<std::uint8_t> cells_of(std::string_view line) {
  // The size test keeps a single "|" from counting as both the opening and the closing bar.
  if (line.size() < 2 || line.front() != '|' || line.back() != '|')
    throw Failure{"a block line must be \"|\" cells \"|\""};
  std::string_view body = line.substr(1, line.size() - 2);
  std::vector<std::uint8_t> cells;
  for (std::size_t i = 0; i < body.size();) {
    unsigned char c = body[i];
    if (c >= 32 && c <= 126) {
      cells.push_back(c);
      ++i;
      continue;
    }
    // Compares whole UTF-8 sequences at the current byte, so a symbol of several bytes gives one
    // cell and i then skips all its bytes.
    const HlpSymbol* s = std::find_if(hlp_symbols, hlp_symbols + hlp_symbol_count, [&](auto& sym) {
      return body.substr(i).starts_with(sym.utf8);
    });
    if (s == hlp_symbols + hlp_symbol_count) throw Failure{"a character that has no glyph"};
    cells.push_back(s->code);
    i += std::strlen(s->utf8);
  }
  return cells;
}

// Accepts a word only if std::stoi consumes it to the end, so "12x" is refused. A word that is no
// number or overflows leaves n at -1, which is below every lo used here.
int number_in(const std::string& word, int lo, int hi, const char* what) {
  std::size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(word, &used);
  } catch (...) {
    used = 0;
  }
  if (used != word.size() || n < lo || n > hi)
    throw Failure{std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                  std::to_string(hi)};
  return n;
}

class Parser {
 public:
  explicit Parser(std::string_view source) : source_(source) {}

  std::vector<HlpMessage> run() {
    std::string line;
    while (next_line(line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string keyword;
      words >> keyword;
      if (keyword != "message") throw Failure{"expected \"message N width W\""};
      read_message(words);
    }
    return std::move(messages_);
  }
  int line_no() const { return line_no_; }

 private:
  bool next_line(std::string& line) {
    if (pos_ >= source_.size()) return false;
    std::size_t end = source_.find('\n', pos_);
    // A last line without a newline still counts; pos_ then ends up past the source and the next
    // call returns false.
    if (end == std::string_view::npos) end = source_.size();
    line.assign(source_.substr(pos_, end - pos_));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = end + 1;
    ++line_no_;
    return true;
  }

  void read_message(std::istringstream& words) {
    std::string n, w_word, w;
    words >> n >> w_word >> w;
    std::string extra;
    if (w_word != "width" || w.empty() || (words >> extra)) throw Failure{"expected \"message N width W\""};
    HlpMessage m;
    // The top is 65534 because the file stores the highest number plus one in 16 bits.
    m.number = number_in(n, 1, 65534, "the message number");
    m.width = number_in(w, 1, 255, "the width");
    for (const HlpMessage& other : messages_)
      if (other.number == m.number) throw Failure{"message " + n + " is defined twice"};
    // Colour names hold for this message only, and a name must be given before the colours block
    // that uses it.
    std::map<char, std::uint8_t> legend;
    std::string line;
    for (;;) {
      if (!next_line(line)) throw Failure{"the message has no \"end\""};
      // The block readers consume their own lines and stop before the first one without a bar, so
      // this loop sees that line next.
      if (line == "text") read_block(m, m.text);
      else if (line == "colours") read_colours(m, legend);
      else if (line.rfind("colour ", 0) == 0) read_legend(line, legend);
      else if (line == "end") break;
      else if (!line.empty() && line[0] != '#') throw Failure{"expected text, colours, colour or end"};
    }
    if (m.lines == 0) throw Failure{"the message has no text"};
    messages_.push_back(std::move(m));
  }

  // Reads block lines until the next line that does not start with "|".
  int read_rows(const HlpMessage& m, std::vector<std::vector<std::uint8_t>>& rows) {
    std::string line;
    for (;;) {
      // Reading one line ahead is undone by restoring both position and line number; otherwise the
      // caller would miss the line and errors would name the wrong one.
      std::size_t mark = pos_;
      int mark_line = line_no_;
      if (!next_line(line)) break;
      if (line.empty() || line[0] != '|') {
        pos_ = mark;
        line_no_ = mark_line;
        break;
      }
      rows.push_back(cells_of(line));
      if (static_cast<int>(rows.back().size()) != m.width)
        throw Failure{"the line holds " + std::to_string(rows.back().size()) +
                      (rows.back().size() == 1 ? " cell" : " cells") + ", the width is " +
                      std::to_string(m.width)};
    }
    return static_cast<int>(rows.size());
  }

  void read_block(HlpMessage& m, std::vector<std::uint8_t>& out) {
    if (m.lines) throw Failure{"a second text block"};
    std::vector<std::vector<std::uint8_t>> rows;
    // A nonzero line count also serves as the sign that the text block has been read, for the
    // checks here, in read_colours and at "end".
    m.lines = read_rows(m, rows);
    if (m.lines == 0) throw Failure{"the text block is empty"};
    if (m.lines > 255) throw Failure{"a message holds at most 255 lines"};
    for (auto& r : rows) out.insert(out.end(), r.begin(), r.end());
  }

  void read_colours(HlpMessage& m, const std::map<char, std::uint8_t>& legend) {
    if (m.lines == 0) throw Failure{"the colours block must follow the text block"};
    if (m.has_colours) throw Failure{"a second colours block"};
    std::vector<std::vector<std::uint8_t>> rows;
    // Each row already has the message's width, so equal line counts make the attribute grid match
    // the text cell for cell.
    if (read_rows(m, rows) != m.lines) throw Failure{"the colours block must have as many lines as the text"};
    m.has_colours = true;
    for (auto& r : rows)
      for (std::uint8_t c : r) {
        // Attribute 0 stands for the window's default colours, which mark_cells fills in when the
        // page is shown.
        if (c == '.' || c == ' ') {
          m.attr.push_back(0);
          continue;
        }
        auto it = legend.find(static_cast<char>(c));
        if (it == legend.end()) throw Failure{std::string("colour '") + char(c) + "' is not named"};
        m.attr.push_back(it->second);
      }
  }

  void read_legend(const std::string& line, std::map<char, std::uint8_t>& legend) {
    std::istringstream words(line);
    std::string keyword, name, eq, fg, on, bg, extra;
    words >> keyword >> name >> eq >> fg >> on >> bg;
    // The name "." is refused because it already means the default in the grid. The extra word is
    // read last, so anything after the background is an error.
    if (name.size() != 1 || name == "." || eq != "=" || on != "on" || bg.empty() || (words >> extra))
      throw Failure{"expected \"colour C = FG on BG\""};
    // Foreground goes in the high four bits: 12 on 0 gives 192. Naming the same character again
    // replaces the earlier colour for later blocks.
    legend[name[0]] = static_cast<std::uint8_t>(16 * number_in(fg, 0, 15, "a colour") +
                                                number_in(bg, 0, 15, "a colour"));
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  std::vector<HlpMessage> messages_;
};

void put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
  out[at] = v & 0xFF;
  out[at + 1] = (v >> 8) & 0xFF;
}

}  // namespace

bool hlp_parse(std::string_view source, std::vector<HlpMessage>& messages, std::string& error) {
  Parser parser(source);
  try {
    // When run throws, the assignment does not happen and the caller's list stays as it was.
    messages = parser.run();
  } catch (const Failure& f) {
    error = "line " + std::to_string(parser.line_no()) + ": " + f.what;
    return false;
  }
  if (messages.empty()) {
    error = "line " + std::to_string(parser.line_no()) + ": no message defined";
    return false;
  }
  return true;
}

// Count N (one more than the highest number), entries 0..N-1 of 7 bytes
// (entry 0 and unused numbers stay zero), then each message's text block
// and, for kind 2, its attribute block right after it.
std::vector<std::uint8_t> hlp_layout(const std::vector<HlpMessage>& messages) {
  int count = 0;
  for (const HlpMessage& m : messages) count = std::max(count, m.number + 1);
  // With 3 as the highest number the count is 4 and the index ends at 2 + 28 = 30, where the first
  // block starts. Blocks follow in source order, not by number.
  std::vector<std::uint8_t> out(2 + 7 * static_cast<std::size_t>(count), 0);
  put16(out, 0, count);
  for (const HlpMessage& m : messages) {
    std::size_t entry = 2 + 7 * static_cast<std::size_t>(m.number);
    // Must be taken before the text is appended, as the current end of the file is where this
    // block begins.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    out[entry] = static_cast<std::uint8_t>(m.width);
    out[entry + 1] = static_cast<std::uint8_t>(m.lines);
    out[entry + 2] = m.has_colours ? 2 : 0;
    // Lowest byte first, the order in which gr_message_entry puts the offset together.
    for (int b = 0; b < 4; ++b) out[entry + 3 + b] = (offset >> (8 * b)) & 0xFF;
    out.insert(out.end(), m.text.begin(), m.text.end());
    if (m.has_colours) out.insert(out.end(), m.attr.begin(), m.attr.end());
  }
  return out;
}

bool hlp_compile(std::string_view source, std::vector<std::uint8_t>& out, std::string& error) {
  std::vector<HlpMessage> messages;
  if (!hlp_parse(source, messages, error)) return false;
  out = hlp_layout(messages);
  return true;
}

}  // namespace viewer
