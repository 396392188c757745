// The message file GLARION.HLP: numbered messages, each a rectangle of
// character cells with optional colours, shown page by page in the selected
// screen area. Form pages and the prompts of the form fields live here.
#pragma once

#include <cstdint>

namespace viewer {

// Index entry of a message; entry n lies at file offset 2 + 7 n.
struct MessageEntry {
  std::uint8_t width = 0;   // cells per line
  std::uint8_t lines = 0;   // lines of the whole message
  std::uint8_t kind = 0;    // 2: an attribute block follows the text block
  std::uint32_t offset = 0;  // file offset of the text block
};

inline constexpr int MESSAGE_ENTRY_SIZE = 7;
inline constexpr int MESSAGE_KIND_ATTRIBUTES = 2;

// Message numbers the viewer uses.
inline constexpr int HLP_FORM_3D = 6;
inline constexpr int HLP_FORM_2D = 7;
inline constexpr int HLP_PROMPT_VIEW = 11;
inline constexpr int HLP_PROMPT_ALL = 12;
inline constexpr int HLP_PROMPT_ANIMATE = 13;
inline constexpr int HLP_PROMPT_STEP = 14;
inline constexpr int HLP_PROMPT_CONTINUE = 16;
inline constexpr int HLP_PROMPT_CLEAR = 17;
inline constexpr int HLP_PROMPT_QUIT = 18;

// The index entry of message n as it stands in the file (zero when the file
// is too short to hold it).
MessageEntry gr_message_entry(int n);
// Reads entry n; fatal "Bad message: n" when its width is not the selected
// area's; otherwise shows page 0 in the selected area.
void gr_read_message(int n, MessageEntry& entry);
// Shows page p of the message in the selected area, replacing its contents.
void gr_load_page(const MessageEntry& entry, int page);
// First line of message n on the prompt line (n = 0 clears it); then the
// current window's area is selected again.
void gr_show_prompt(int n);

}  // namespace viewer
