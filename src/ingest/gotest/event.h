// Decoding of one test2json event line. The stream is large and mostly made
// of output events, so instead of building a general JSON tree per line the
// decoder scans the object once, keeps views of the members it knows and
// checks the rest only for well-formedness.
#pragma once

#include <string>
#include <string_view>

namespace gotest {

// One event. The texts point into the decoded line or into the decoder's own
// buffers, and stay valid until the decoder's next call.
struct event {
  std::string_view Action;
  std::string_view Package;
  std::string_view ImportPath;
  std::string_view Test;
  std::string_view Output;
  std::string_view OutputType;
  std::string_view FailedBuild;
  double Elapsed = 0;
};

class eventDecoder {
 public:
  // Decodes a line that holds exactly one JSON object, white space around it
  // allowed. False when the line is not well-formed JSON, is not an object,
  // or gives a known member a value of the wrong type. Invalid UTF-8 and
  // unpaired surrogate escapes in texts decode as U+FFFD; members other than
  // the known ones are ignored, whatever their value.
  bool Decode(std::string_view line, event* ev);

 private:
  static constexpr int kTexts = 7;
  std::string texts_[kTexts];  // decoded texts that held escapes
  std::string key_;            // a decoded member name that held escapes
  std::string nesting_;        // open containers while skipping a value
};

}  // namespace gotest
