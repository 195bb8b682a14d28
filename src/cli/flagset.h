// Command-line flags: one or two hyphens, a value after "=" or as the next
// argument, boolean flags set by their bare name, "--" ending the flags,
// -h/-help/--h/--help asking for help, the last of repeated flags winning.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/io.h"

namespace cli {

// Returned by Parse when help was asked for (after the usage was printed).
const base::Error& ErrHelp();

// What a shell offers when completing a text flag's value or an operand:
// nothing, one of some words, a file name, a directory name, or names from
// the product (identifiers, status names) that `ruvelo __complete SOURCE`
// prints, the source being the one word in words.
struct ValueCompletion {
  enum class Kind { none, words, file, directory, product } kind = Kind::none;
  std::vector<std::string> words;

  static ValueCompletion Words(std::vector<std::string> words) { return {Kind::words, std::move(words)}; }
  static ValueCompletion File() { return {Kind::file, {}}; }
  static ValueCompletion Directory() { return {Kind::directory, {}}; }
  static ValueCompletion Product(std::string source) { return {Kind::product, {std::move(source)}}; }
};

class FlagSet {
 public:
  enum class Kind { text, boolean, integer };

  using Completion = ValueCompletion;

  struct Flag {
    std::string name;
    std::string usage;
    Kind kind;
    void* target;
    std::string defValue;  // the value when bound, as text
    Completion completion;

    // " (default …)" when the default differs from the type's zero value.
    std::string DefaultNote() const;
  };

  FlagSet(std::string name, base::Writer* output) : name_(std::move(name)), output_(output) {}

  // Bind a flag to a variable; the variable's current value is the default.
  // Binding a name twice replaces the earlier binding.
  void String(std::string_view name, std::string* target, std::string_view usage, Completion completion = {});
  void Bool(std::string_view name, bool* target, std::string_view usage);
  void Int(std::string_view name, int64_t* target, std::string_view usage);

  // Printed after a parse error and when help is asked for.
  std::function<void()> usage;
  // After the usage of an unknown flag, a line naming the nearest flag
  // there is (for a console: scripts read the text without it).
  bool suggestFlags = false;

  // Parses flags up to the first positional argument or "--". On error the
  // message and the usage have been written to the output.
  base::Error Parse(const std::vector<std::string>& args);
  // The arguments that remain after Parse.
  const std::vector<std::string>& Args() const { return args_; }

  const std::string& Name() const { return name_; }
  base::Writer* Output() const { return output_; }
  const Flag* Lookup(std::string_view name) const;
  // Every flag, sorted by name.
  std::vector<const Flag*> All() const;
  // Whether the flag was given on the command line, whatever its value.
  bool IsSet(std::string_view name) const { return actual_.count(std::string(name)) > 0; }

  // Every flag, sorted by name, in the layout of command help.
  std::string Defaults() const;

 private:
  base::Result<bool> parseOne();
  base::Error failf(std::string message);
  void hintNearest(std::string_view typed) const;
  void bind(std::string_view name, Kind kind, void* target, std::string_view usage, std::string defValue,
            Completion completion = {});

  std::string name_;
  base::Writer* output_;
  std::map<std::string, Flag> formal_;
  std::map<std::string, bool> actual_;
  std::vector<std::string> args_;
};

// Parses like FlagSet::Parse, but lets flags follow positional arguments:
// `req show FR-12 -o json`. Everything after "--" is positional.
base::Result<std::vector<std::string>> parseInterleaved(FlagSet& fs, std::vector<std::string> args);

}  // namespace cli
