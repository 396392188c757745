#include "viewer/core/lineinput.h"

namespace viewer {

std::FILE* input_file = nullptr;
bool line_start = true;
char token_buf[TEXT_SIZE] = "";

char* read_line(char* buf) { buf[0] = '\0'; return buf; }
char* read_token(char* buf, int) { buf[0] = '\0'; return buf; }
int parse_int16(std::string_view, std::int16_t& out) { out = 0; return 1; }
int parse_float(std::string_view, float& out) { out = 0; return 1; }
std::int16_t read_int(int) { return 0; }
float read_float(int) { return 0; }

}  // namespace viewer
