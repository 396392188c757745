// Line and token input of the geometry file (module misc). All reading is
// from input_file. A byte-order mark at the start of the file is passed
// over, a carriage return is dropped when read, Ctrl-Z reads as
// the end of the file, and reaching the end of the file while reading a line
// or a token is the fatal "Attempt to read past end-of-file". A control
// character other than tab, line end and carriage return (NUL, DEL, ...) is
// the fatal "Control character C in line L of FILE".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/byte_order_mark.h"

namespace viewer {

inline constexpr int TOK_RESET = -1;  // the reader stands at the start of the file
inline constexpr int TOK_NEXT = 0;    // the next token, wherever it is
inline constexpr int TOK_LINE = 1;    // the first token of the next line that holds one
inline constexpr int TOK_REST = 2;    // the rest of the current line ("" at a line start)

// The UTF-8 byte-order mark: at byte 0 it is no character of the file.
using common::BYTE_ORDER_MARK;

// Size of every line or token buffer; at most TEXT_MAX characters are kept.
inline constexpr int TEXT_SIZE = 128;
inline constexpr int TEXT_MAX = TEXT_SIZE - 1;

extern std::FILE* input_file;
extern bool line_start;           // the rest of the previous line has been consumed
extern char token_buf[TEXT_SIZE];  // last token or line read by the field readers

// Line numbers of the input (1-based, counted from the last TOK_RESET), for
// messages that name the line of the file: the line of the last token read,
// the line of the current record's first token (the last TOK_LINE token), and
// the line a message concerns when it is not the record's line (a field's own
// line, the end of the file, a surface checked at the end of the pass; 0 =
// the record's line). message_input_line() is the one a message names.
extern int token_line;
extern int record_line;
extern int message_line;
inline int message_input_line() { return message_line > 0 ? message_line : record_line; }

// Reads up to and including the next line end; buf (TEXT_SIZE) gets the line
// without it, cut to TEXT_MAX characters.
char* read_line(char* buf);
// Reads a token in one of the modes above into buf (TEXT_SIZE); returns buf
// (null for TOK_RESET).
char* read_token(char* buf, int mode);

// 0 when text is a whole decimal integer in -32768..32767 (stored in out),
// else 1 with out = 0.
int parse_int16(std::string_view text, std::int16_t& out);
// 0 when text is a whole decimal floating-point number of magnitude at most
// 3.402823466e+38 (stored in out), else 1 with out = 0.
int parse_float(std::string_view text, float& out);

// A token (TOK_NEXT or TOK_LINE) into token_buf, converted; on failure the
// error "Bad integer: " / "Bad float value: " with the token, and 0.
std::int16_t read_int(int mode);
float read_float(int mode);

}  // namespace viewer
