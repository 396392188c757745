// Field-entry forms (module grfield): a form page of GLARION.HLP shown in
// the selected area, whose "#" cells become input fields; integer fields
// bound to 16-bit variables, buttons, and the result codes that tell the
// caller which field to run next.
#pragma once

#include <array>
#include <cstdint>

namespace viewer {

// Result codes of the field operations.
inline constexpr int FLD_FIRST = 1;
inline constexpr int FLD_LAST = 2;
inline constexpr int FLD_PREVIOUS = 3;
inline constexpr int FLD_NEXT = 4;
inline constexpr int FLD_ESCAPE = 5;
inline constexpr int FLD_ACCEPT = 6;          // accept / activate, then the next field
inline constexpr int FLD_ACCEPT_PREVIOUS = 7;  // accept, then the previous field
inline constexpr int FLD_END = 8;

struct FieldRecord {
  int col = 0;
  int row = 0;
  int width = 0;
  std::uint8_t* text = nullptr;   // the field's first cell in the area's text layer
  std::int16_t* value = nullptr;  // variable of an integer field
};

// Message to show on the prompt line when the next field operation starts
// (0 leaves the prompt line as it is).
extern int fld_prompt;

// One byte per key code: character classes 1-5, actions 10-30, 99 none.
extern const std::array<std::uint8_t, 256> form_key_table;

void fld_layout(int message, FieldRecord* fields, int count);
void fld_bind_int(FieldRecord& field, std::int16_t* var, int show);
void fld_init_button(FieldRecord& field);
int fld_edit_text(FieldRecord& field, int limit);
int fld_edit_int(FieldRecord& field, std::int16_t min, std::int16_t max, std::int16_t nolimit);
int fld_button(FieldRecord& field);
int fld_quit_button(FieldRecord& field);
int fld_next(int result, int current, int count);

}  // namespace viewer
