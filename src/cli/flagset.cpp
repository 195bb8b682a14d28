/*
 * Parses command lines into variables that the caller owns. Binding stores a bare pointer to each
 * variable with its kind, and parsing writes through that pointer, so the variables must live as
 * long as parsing goes on. Parse repeats parseOne, which takes arguments off the front of args_
 * until it meets one that is not a flag; parseInterleaved starts Parse again after each positional
 * argument. A bad flag or value goes through failf, which prints the message and the usage before
 * the error is returned.
 */
#include "cli/flagset.h"

#include <limits>

#include "base/text.h"
#include "cli/suggest.h"

namespace cli {
namespace {

base::Error errParse() { return base::New("parse error"); }
base::Error errRange() { return base::New("value out of range"); }

base::Result<bool> parseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") return false;
  return errParse();
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  // Letters beyond the base still get a number here; parseInt rejects them by comparing with the
  // base, as it does the 99 for other characters.
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// An integer in the notation of program source: an optional sign, then
// decimal digits, or 0x, 0o, 0b or a leading 0 for hex, octal, binary and
// octal; underscores may separate digits.
base::Result<int64_t> parseInt(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  char saw = '^';  // the class of the last character: digit or prefix '0', underscore '_'
  // A lone "0" is too short for this branch and stays decimal; "010" is octal and gives 8.
  if (s.size() >= 2 && s[0] == '0') {
    // Setting bit 0x20 folds a capital to lower case, so "0X1F" reads like "0x1f".
    const char p = static_cast<char>(s[1] | 0x20);
    if (p == 'x' || p == 'o' || p == 'b') {
      base = p == 'x' ? 16 : p == 'o' ? 8 : 2;
      s.remove_prefix(2);
      // The prefix counts as a digit, so an underscore may follow it: "0x_1f" is accepted, while
      // "_1" is not.
      saw = '0';
    } else {
      base = 8;
    }
  }
  uint64_t value = 0;
  bool sawDigit = false;
  bool overflow = false;
  for (char c : s) {
    if (c == '_') {
      if (saw != '0') return errParse();
      saw = '_';
      continue;
    }
    const int d = digitValue(c);
    // This also catches digits too large for the base: "08" fails because 8 is not an octal digit.
    if (d >= base) return errParse();
    saw = '0';
    sawDigit = true;
    const auto b = static_cast<uint64_t>(base);
    // Tested before multiplying, since unsigned arithmetic would wrap silently. The loop goes on
    // after an overflow so that a malformed character further along still gives a parse error
    // rather than a range error.
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / b) {
      overflow = true;
    } else {
      value = value * b + static_cast<uint64_t>(d);
    }
  }
  // Rejects input without digits ("", "-", "0x") and a trailing underscore ("1_").
  if (!sawDigit || saw == '_') return errParse();
  // The negative side reaches one further: 2^63 is allowed after a minus sign, 2^63 - 1 otherwise.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (overflow || value > limit) return errRange();
  // Negating while still unsigned keeps the smallest value well defined: 0 - 2^63 wraps to 2^63,
  // which converts to the int64_t minimum, whereas negating that as a signed number would
  // overflow.
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

}  // namespace

const base::Error& ErrHelp() {
  static const base::Error e = base::New("flag: help requested");
  return e;
}

// The kind must match the type behind target, because parseOne casts the pointer back by kind
// alone: to bool, int64_t or std::string.
void FlagSet::bind(std::string_view name, Kind kind, void* target, std::string_view usage, std::string defValue,
                   Completion completion) {
  formal_[std::string(name)] =
      Flag{std::string(name), std::string(usage), kind, target, std::move(defValue), std::move(completion)};
}

void FlagSet::String(std::string_view name, std::string* target, std::string_view usage, Completion completion) {
  bind(name, Kind::text, target, usage, *target, std::move(completion));
}

void FlagSet::Bool(std::string_view name, bool* target, std::string_view usage) {
  bind(name, Kind::boolean, target, usage, *target ? "true" : "false");
}

void FlagSet::Int(std::string_view name, int64_t* target, std::string_view usage) {
  bind(name, Kind::integer, target, usage, std::to_string(*target));
}

const FlagSet::Flag* FlagSet::Lookup(std::string_view name) const {
  const auto it = formal_.find(std::string(name));
  return it == formal_.end() ? nullptr : &it->second;
}

// The pointers lead into formal_, whose map nodes stay in place when further flags are bound; they
// must not outlive the FlagSet.
std::vector<const FlagSet::Flag*> FlagSet::All() const {
  std::vector<const Flag*> all;
  for (const auto& [name, flag] : formal_) all.push_back(&flag);
  return all;
}

std::string FlagSet::Flag::DefaultNote() const {
  if (kind == Kind::text && !defValue.empty()) return " (default " + base::Quote(defValue) + ")";
  if (kind == Kind::boolean && defValue != "false") return " (default " + defValue + ")";
  if (kind == Kind::integer && defValue != "0") return " (default " + defValue + ")";
  return "";
}

base::Error FlagSet::failf(std::string message) {
  base::Error e = base::New(std::move(message));
  if (output_ != nullptr) (void)output_->Write(e.Message() + "\n");
  if (usage) usage();
  return e;
}

void FlagSet::hintNearest(std::string_view typed) const {
  if (!suggestFlags || output_ == nullptr) return;
  std::vector<std::string> names;
  for (const auto& [name, flag] : formal_) names.push_back(name);
  if (std::optional<std::string> near = Suggest(typed, names)) {
    (void)output_->Write(DidYouMean((near->size() == 1 ? "-" : "--") + *near));
  }
}

base::Error FlagSet::Parse(const std::vector<std::string>& args) {
  // Only args_ starts afresh. actual_ is kept, so IsSet still knows the flags of earlier rounds
  // when parseInterleaved calls Parse repeatedly.
  args_ = args;
  while (true) {
    base::Result<bool> seen = parseOne();
    if (!seen.ok()) return seen.error();
    if (!*seen) return base::Error();
  }
}

// True means that one flag was consumed and Parse should go on; false means that the flags have
// ended and args_ holds the rest.
base::Result<bool> FlagSet::parseOne() {
  if (args_.empty()) return false;
  // A copy, because the erase calls below would change the element that a reference points to.
  const std::string s = args_.front();
  // An empty argument and a lone "-" count as positional.
  if (s.size() < 2 || s[0] != '-') return false;
  size_t minuses = 1;
  if (s[1] == '-') {
    ++minuses;
    if (s.size() == 2) {
      // The "--" itself is dropped, so Args begins with the argument after it.
      args_.erase(args_.begin());
      return false;
    }
  }
  std::string name = s.substr(minuses);
  if (name.empty() || name[0] == '-' || name[0] == '=') return failf("bad flag syntax: " + s);

  args_.erase(args_.begin());
  bool hasValue = false;
  std::string value;
  // Only the first "=" splits: "-o=a=b" sets o to "a=b". "-o=" gives an explicit empty value and
  // does not take the next argument.
  if (const size_t eq = name.find('=', 1); eq != std::string::npos) {
    value = name.substr(eq + 1);
    hasValue = true;
    name.resize(eq);
  }

  const auto it = formal_.find(name);
  if (it == formal_.end()) {
    // Reached only when no flag of that name is bound, so a command may bind its own "h" or
    // "help".
    if (name == "help" || name == "h") {
      if (usage) usage();
      return ErrHelp();
    }
    base::Error e = failf("flag provided but not defined: -" + name);
    hintNearest(name);
    return e;
  }
  Flag& flag = it->second;
  if (flag.kind == Kind::boolean) {
    // A boolean never takes the next argument: "-force false" sets the flag and leaves "false" as
    // positional. Clearing it needs "-force=false".
    base::Result<bool> b = parseBool(hasValue ? value : "true");
    if (!b.ok()) {
      return failf("invalid boolean value " + base::Quote(value) + " for -" + name + ": " + b.error().Message());
    }
    *static_cast<bool*>(flag.target) = *b;
  } else {
    // The next argument is taken whatever it looks like, so "-n -5" passes -5 as the value.
    if (!hasValue && !args_.empty()) {
      hasValue = true;
      value = args_.front();
      args_.erase(args_.begin());
    }
    if (!hasValue) return failf("flag needs an argument: -" + name);
    if (flag.kind == Kind::integer) {
      base::Result<int64_t> n = parseInt(value);
      if (!n.ok()) {
        return failf("invalid value " + base::Quote(value) + " for flag -" + name + ": " + n.error().Message());
      }
      *static_cast<int64_t*>(flag.target) = *n;
    } else {
      *static_cast<std::string*>(flag.target) = value;
    }
  }
  // Recorded only after the value was stored, so a flag whose value was refused does not count as
  // set.
  actual_[name] = true;
  return true;
}

std::string FlagSet::Defaults() const {
  std::string out;
  for (const auto& [name, flag] : formal_) {
    std::string line = "  -" + name;
    if (flag.kind == Kind::text) line += " string";
    if (flag.kind == Kind::integer) line += " int";
    // Four characters are the indent, the hyphen and a one-letter name, as in "  -v"; only such a
    // boolean flag has its usage on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    out += line + flag.usage + flag.DefaultNote() + "\n";
  }
  return out;
}

base::Result<std::vector<std::string>> parseInterleaved(FlagSet& fs, std::vector<std::string> args) {
  std::vector<std::string> positional;
  while (true) {
    if (base::Error e = fs.Parse(args)) return e;
    const std::vector<std::string>& rest = fs.Args();
    if (rest.empty()) return positional;
    const size_t consumed = args.size() - rest.size();
    if (consumed > 0 && args[consumed - 1] == "--") {
      positional.insert(positional.end(), rest.begin(), rest.end());
      return positional;
    }
    // Moves one positional argument over and parses what follows it. For "show FR-12 -o json" the
    // rounds take "show", then "FR-12", and the third consumes the flag and finds nothing left.
    positional.push_back(rest.front());
    args.assign(rest.begin() + 1, rest.end());
  }
}

}  // namespace cli
