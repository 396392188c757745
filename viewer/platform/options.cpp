#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/byte_order_mark.h"
#include "toolsupport/TextNumbers.h"
#include "viewer/platform/keyscript.h"
#include "viewer/platform/platform.h"

namespace plat {
namespace {

Options current;

// A key file larger than this is surely not a key script.
constexpr long kMaxKeyFile = 1 << 20;

bool read_key_file(const std::string& path, std::string& text, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open key file " + path;
    return false;
  }
  char buffer[4096];
  std::size_t n;
  std::string content;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    content.append(buffer, n);
    if (static_cast<long>(content.size()) > kMaxKeyFile) break;
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || static_cast<long>(content.size()) > kMaxKeyFile) {
    error = failed ? "cannot read key file " + path : "key file " + path + " is larger than 1 MB";
    return false;
  }
  text += common::without_byte_order_mark(content);
  text += '\n';
  return true;
}

// Three finite numbers X,Y,Z, each a whole decimal number read in the precision it is kept in;
// else the reason, naming the option.
template <class T>
bool parse_three(const std::string& name, const std::string& value, std::array<T, 3>& values,
                 std::string& error) {
  std::string_view text = value;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = i < 2 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !tools::DecimalValue(text.substr(0, comma), values[i])) {
      error = name + " needs three numbers X,Y,Z, not '" + value + "'";
      return false;
    }
    text.remove_prefix(i < 2 ? comma + 1 : comma);
  }
  return true;
}

enum class Opt {
  None, Headless, Keys, KeysFile, View, Sequence, Picture, Help, Version, HideBack, Zoom, Centre,
  Colour, Check
};

// Options that take no value.
bool is_flag(Opt kind) {
  return kind == Opt::Headless || kind == Opt::Help || kind == Opt::Version || kind == Opt::HideBack ||
         kind == Opt::Check;
}

Opt option_kind(std::string_view name) {
  if (name == "--headless") return Opt::Headless;
  if (name == "--hide-back") return Opt::HideBack;
  if (name == "--zoom") return Opt::Zoom;
  if (name == "--centre") return Opt::Centre;
  if (name == "--colour") return Opt::Colour;
  if (name == "--keys") return Opt::Keys;
  if (name == "--keys-file") return Opt::KeysFile;
  if (name == "--view") return Opt::View;
  if (name == "--sequence") return Opt::Sequence;
  if (name == "--picture") return Opt::Picture;
  if (name == "--help" || name == "-h") return Opt::Help;
  if (name == "--version") return Opt::Version;
  if (name == "--check") return Opt::Check;
  return Opt::None;
}

bool apply(Opt kind, const std::string& name, const std::string& value, std::string& error) {
  switch (kind) {
    case Opt::Keys:
      current.key_script += value + "\n";
      break;
    case Opt::KeysFile:
      if (!read_key_file(value, current.key_script, error)) return false;
      current.key_files.push_back(value);
      break;
    case Opt::View: {
      std::array<float, 3> v{};
      if (!parse_three(name, value, v, error)) return false;
      // The view looks from the point towards the origin; the point is rounded to whole numbers.
      if (std::nearbyint(v[0]) == 0 && std::nearbyint(v[1]) == 0 && std::nearbyint(v[2]) == 0) {
        const bool exact = v[0] == 0 && v[1] == 0 && v[2] == 0;
        error = name + " point at the origin (0,0,0) not permitted: '" + value + "'" + (exact ? "" : " rounds to it");
        return false;
      }
      current.view_point = v;
      break;
    }
    case Opt::Sequence:
      // An empty name (an unset shell variable) would mean no file, and the run would end as if written.
      if (value.empty()) {
        error = name + " needs a file name";
        return false;
      }
      current.sequence_file = value;
      break;
    case Opt::Zoom: {
      double z = 0;
      if (!tools::DecimalValue(value, z) || !(z >= 1 && z <= kMaxZoom)) {
        error = name + " needs a magnification from 1 to 1000, not '" + value + "'";
        return false;
      }
      current.zoom = z;
      break;
    }
    case Opt::Centre: {
      std::array<double, 3> c{};
      if (!parse_three(name, value, c, error)) return false;
      current.centre = c;
      break;
    }
    case Opt::Colour: {
      int mode = -1;
      for (int m = 0; m < kColourModeCount; ++m)
        if (value == kColourModeNames[m]) mode = m;
      if (mode < 0) {
        error = name + " needs cosine, emittance, kind or flatness, not '" + value + "'";
        return false;
      }
      current.colour_mode = mode;
      break;
    }
    case Opt::Picture:
      if (value.empty()) {
        error = name + " needs a file name";
        return false;
      }
      current.final_picture = value;
      break;
    default:
      break;
  }
  if (kind == Opt::Keys || kind == Opt::KeysFile || kind == Opt::Picture)
    current.backend = Backend::Headless;
  return true;
}

// Takes one option (and its value) at args[i]; returns false on an error.
bool take_option(std::vector<std::string>& args, std::size_t i, std::string& error) {
  std::string name = args[i];
  std::string value;
  const std::size_t eq = name.find('=');
  const bool inline_value = eq != std::string::npos;
  if (inline_value) {
    value = name.substr(eq + 1);
    name.resize(eq);
  }
  const Opt kind = option_kind(name);
  if (kind == Opt::None) {
    error = "unknown option " + name;
    return false;
  }
  std::size_t used = 1;
  if (is_flag(kind)) {
    if (inline_value) {
      error = name + " takes no value";
      return false;
    }
    if (kind == Opt::Headless) current.backend = Backend::Headless;
    if (kind == Opt::Help) current.help = true;
    if (kind == Opt::Version) current.version = true;
    if (kind == Opt::HideBack) current.hide_back = true;
    if (kind == Opt::Check) current.check = true;
  } else {
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[i + 1];
      used = 2;
    }
    if (!apply(kind, name, value, error)) return false;
  }
  args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
  return true;
}

}  // namespace

bool parse_options(std::vector<std::string>& args, std::string& error) {
  current = Options{};
  for (std::size_t i = 0; i < args.size();) {
    const std::string& a = args[i];
    if (a == "--") {
      args.erase(args.begin() + static_cast<long>(i));
      break;
    }
    if ((a.size() > 2 && a.compare(0, 2, "--") == 0) || a == "-h") {
      if (!take_option(args, i, error)) return false;
    } else {
      ++i;
    }
  }
  std::vector<ScriptStep> steps;
  return parse_key_script(current.key_script, steps, error);
}

const Options& options() { return current; }

}  // namespace plat
