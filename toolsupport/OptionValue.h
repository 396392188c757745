// Options with a value on the console tools' command lines, taken out before the file names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class OptionFound { Absent, Taken, NoValue };

// Takes every "NAME VALUE" and "NAME=VALUE" out of args, NAME being the option `name` such as
// --csv (the last one given wins), and leaves the other arguments in order. Arguments after "--"
// are file names, never options; the "--" itself stays for the caller. NoValue: NAME was the last
// argument.
OptionFound TakeOption(std::vector<std::string>& args, std::string_view name, std::string& value);

// Removes a "--" that ends the options, once every option has been taken.
void DropOptionsEnd(std::vector<std::string>& args);

}  // namespace tools
