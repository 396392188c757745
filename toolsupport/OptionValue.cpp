/*
 * Edits the argument list in place: TakeOption runs once for each option name and DropOptionsEnd
 * last, since removing "--" earlier would expose the file names after it to option matching.
 */
#include "toolsupport/OptionValue.h"

namespace tools {

OptionFound TakeOption(std::vector<std::string>& args, std::string_view name, std::string& value) {
  OptionFound found = OptionFound::Absent;
  // After an erase i stays put, because the next argument has moved into its place.
  for (std::size_t i = 0; i < args.size() && args[i] != "--";) {
    const std::string& a = args[i];
    if (a == name) {
      // Pairs taken earlier in the scan are already gone from args here.
      if (i + 1 >= args.size()) return OptionFound::NoValue;
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + 2));
      found = OptionFound::Taken;
    } else if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
      value = a.substr(name.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
      found = OptionFound::Taken;
    } else {
      ++i;
    }
  }
  return found;
}

void DropOptionsEnd(std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      args.erase(args.begin() + static_cast<long>(i));
      return;
    }
  }
}

}  // namespace tools
