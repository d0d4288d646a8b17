/*
 * Runs the check command on a file or on standard input. Each line is read with a length bound and
 * given back its LF, plus a CR when a sentence lost it. The line then goes through one parser that
 * holds six GPS sentence objects and keeps its state from line to line. Every line gets a text or
 * JSON report line, and a summary follows with totals and accepted counts per mnemonic. The
 * escaping helpers keep all output pure ASCII, even for binary input.
 */
#include "cli/check_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "nmea/gga_response.h"
#include "nmea/gll_response.h"
#include "nmea/gsa_response.h"
#include "nmea/gsv_response.h"
#include "nmea/nmea_parser.h"
#include "nmea/number_text.h"
#include "nmea/rmc_response.h"
#include "nmea/vtg_response.h"

namespace orv::cli {
namespace {

// Ties the command's name, summary and usage text to RunCheckCommand; usage errors below quote it.
const Command kCheck{"check", kCheckSummary, kCheckUsage, RunCheckCommand};

// Sixteen lowercase digits; every index into it is masked or shifted to 0..15.
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kLfLineEndNote = "LF line end";

// The six GPS sentence objects behind one parser, as a track holds them.
class GpsSentences {
 public:
  // Every response is added before SortResponses, so the sort sees all six.
  GpsSentences() {
    for (NmeaResponse* r : {static_cast<NmeaResponse*>(&gga_), static_cast<NmeaResponse*>(&gll_),
                            static_cast<NmeaResponse*>(&gsa_), static_cast<NmeaResponse*>(&gsv_),
                            static_cast<NmeaResponse*>(&rmc_), static_cast<NmeaResponse*>(&vtg_)}) {
      parser_.AddResponse(*r);
    }
    parser_.SortResponses();
  }
  NmeaParser& Parser() { return parser_; }

 private:
  GgaResponse gga_;
  GllResponse gll_;
  GsaResponse gsa_;
  GsvResponse gsv_;
  RmcResponse rmc_;
  VtgResponse vtg_;
  // Declared last, so the parser is built after the six objects it was given and destroyed before
  // them.
  NmeaParser parser_;
};

struct LineReport {
  bool framingGood = false;
  NmeaBoolean checksumBad = NmeaBoolean::kUnset;
  int fields = 0;
  std::string_view mnemonic;
  bool lfLineEnd = false;  // read with CR LF, as the track file loader reads it
  bool rejected = false;
  std::string description;
};

const char* ChecksumWord(NmeaBoolean checksumBad) {
  switch (checksumBad) {
    case NmeaBoolean::kTrue:
      return "bad";
    case NmeaBoolean::kFalse:
      return "good";
    default:
      return "unset";
  }
}

// Sentence() and LastResponse() describe the latest Dispatch, so they must be read before the next
// line is dispatched.
LineReport CheckLine(std::string_view line, GpsSentences& sentences) {
  NmeaParser& parser = sentences.Parser();
  LineReport report;
  // Dispatch frames the line, finds the GPS sentence object and lets it parse.
  const NmeaParser::Outcome outcome = parser.Dispatch(line);
  const NmeaSentence& sentence = parser.Sentence();
  report.framingGood = parser.IsGood();
  report.checksumBad = sentence.IsChecksumBad();
  report.fields = sentence.GetDataFieldCount();
  report.mnemonic = NmeaParser::MnemonicOf(sentence);
  // Only an explicit good checksum passes: kUnset rejects the line just as kTrue does, even when
  // the parser accepted it.
  report.rejected = !report.framingGood || report.checksumBad != NmeaBoolean::kFalse ||
                    outcome == NmeaParser::Outcome::kRejected;
  // Other outcomes that are not rejections, such as a sentence no object handles, leave the text
  // empty.
  if (outcome == NmeaParser::Outcome::kAccepted) {
    report.description = parser.LastResponse()->PlainEnglish();
  }
  return report;
}

// Printable ASCII stays; anything else shows as \xNN so a terminal is safe.
void WritePlain(std::ostream& out, std::string_view text) {
  for (unsigned char c : text) {
    // The backslash is escaped too, so a literal "\x41" in the input prints as "\x5cx41" and
    // cannot be mistaken for an escape.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out << static_cast<char>(c);
    } else {
      // Example: byte 0xe9 prints as \xe9; c is unsigned, so c >> 4 is at most 15.
      const char escaped[] = {'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 0xf]};
      out.write(escaped, sizeof escaped);
    }
  }
}

// Length of a valid UTF-8 sequence at text[i] and its code point; 0 when invalid.
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& codePoint) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  uint32_t minimum = 0;
  // Leads C0 and C1 cannot start a shortest-form sequence, and leads above F4 cannot reach a code
  // point within 0x10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, codePoint = lead & 0x1f, minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, codePoint = lead & 0x0f, minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    // Each continuation byte must be 10xxxxxx. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9,
    // which is at least 0x80, so the length is 2.
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
  }
  // This rejects overlong 3- and 4-byte forms, values above 0x10FFFF and UTF-16 surrogates.
  if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
    return 0;
  }
  return length;
}

// Only the low 16 bits are written; every caller passes a value up to 0xFFFF.
void WriteUnicodeEscape(std::string& out, uint32_t unit) {
  const char escaped[] = {'\\',
                          'u',
                          kHexDigits[(unit >> 12) & 0xf],
                          kHexDigits[(unit >> 8) & 0xf],
                          kHexDigits[(unit >> 4) & 0xf],
                          kHexDigits[unit & 0xf]};
  out.append(escaped, sizeof escaped);
}

// A JSON string of pure ASCII: control characters and everything beyond
// ASCII escaped; bytes that are not UTF-8 are taken as Latin-1.
void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      uint32_t codePoint = 0;
      const size_t length = DecodeUtf8(text, i, codePoint);
      if (length == 0) {
        WriteUnicodeEscape(out, c);
        ++i;
        continue;
      }
      if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        WriteUnicodeEscape(out, 0xd800 + (codePoint >> 10));
        WriteUnicodeEscape(out, 0xdc00 + (codePoint & 0x3ff));
      } else {
        WriteUnicodeEscape(out, codePoint);
      }
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          WriteUnicodeEscape(out, c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

// Example line: "7 bad unset 0 -" for a line with bad framing and no mnemonic.
void WriteTextReport(std::ostream& out, int64_t lineNumber, const LineReport& report) {
  std::string head;
  AppendInteger(head, lineNumber);
  head += report.framingGood ? " good " : " bad ";
  head += ChecksumWord(report.checksumBad);
  head += ' ';
  AppendInteger(head, report.fields);
  head += ' ';
  out << head;
  // An empty mnemonic prints as "-", so every line keeps the same number of space-separated
  // fields.
  if (report.mnemonic.empty()) {
    out << '-';
  } else {
    WritePlain(out, report.mnemonic);
  }
  if (report.lfLineEnd) out << " (" << kLfLineEndNote << ')';
  if (!report.description.empty()) out << ' ' << report.description;
  out << '\n';
}

// Writes one JSON object per line. "mnemonic" is always present, even as "", while "note" and
// "text" appear only when they apply.
void WriteJsonReport(std::ostream& out, int64_t lineNumber, const LineReport& report) {
  std::string json = "{\"line\":";
  AppendInteger(json, lineNumber);
  json += ",\"framing\":";
  json += report.framingGood ? "\"good\"" : "\"bad\"";
  json += ",\"checksum\":\"";
  json += ChecksumWord(report.checksumBad);
  json += "\",\"fields\":";
  AppendInteger(json, report.fields);
  json += ",\"mnemonic\":";
  AppendJsonString(json, report.mnemonic);
  json += ",\"rejected\":";
  json += report.rejected ? "true" : "false";
  if (report.lfLineEnd) {
    json += ",\"note\":";
    AppendJsonString(json, kLfLineEndNote);
  }
  if (!report.description.empty()) {
    json += ",\"text\":";
    AppendJsonString(json, report.description);
  }
  json += "}\n";
  out << json;
}

struct Totals {
  int64_t lines = 0;
  int64_t rejected = 0;
  int64_t lfLineEnds = 0;
  // The map sorts by key, so the summary lists mnemonics in a fixed order.
  std::map<std::string, int64_t> accepted;  // by mnemonic, sorted
};

void WriteTextSummary(std::ostream& out, const Totals& totals) {
  std::string text = "summary: ";
  AppendInteger(text, totals.lines);
  text += " lines, ";
  AppendInteger(text, totals.rejected);
  text += " rejected\n";
  out << text;
  for (const auto& [mnemonic, count] : totals.accepted) {
    out << "  ";
    // The empty mnemonic prints as "-" here but as "" in the JSON summary.
    WritePlain(out, mnemonic.empty() ? "-" : mnemonic);
    std::string number = " ";
    AppendInteger(number, count);
    out << number << '\n';
  }
  if (totals.lfLineEnds > 0) {
    std::string note = "note: ";
    AppendInteger(note, totals.lfLineEnds);
    note += totals.lfLineEnds == 1 ? " sentence ends" : " sentences end";
    note += " in LF alone (read as CR LF, as a track file is)\n";
    out << note;
  }
}

void WriteJsonSummary(std::ostream& out, const Totals& totals) {
  std::string json = "{\"summary\":{\"lines\":";
  AppendInteger(json, totals.lines);
  json += ",\"rejected\":";
  AppendInteger(json, totals.rejected);
  json += ",\"sentences\":{";
  bool first = true;
  for (const auto& [mnemonic, count] : totals.accepted) {
    if (!first) json += ',';
    first = false;
    AppendJsonString(json, mnemonic);
    json += ':';
    AppendInteger(json, count);
  }
  json += '}';
  if (totals.lfLineEnds > 0) {
    json += ",\"lfLineEnds\":";
    AppendInteger(json, totals.lfLineEnds);
  }
  json += "}}\n";
  out << json;
}

// Lines up to this length are reported whole; a longer one is cut here, so
// that a file without line breaks is never held whole.
constexpr size_t kLongestCheckedLine = 1 << 20;

// Reads one line without its LF; `cut` when it was longer than the bound.
bool ReadCheckedLine(std::istream& in, std::string& line, bool& endedByLf, bool& cut) {
  // getline stores at most size()-1 characters, so one extra slot allows a line of exactly the
  // bound.
  line.resize(kLongestCheckedLine + 1);
  in.getline(line.data(), static_cast<std::streamsize>(line.size()));
  // gcount also counts an extracted LF, which is why one is taken off below.
  const auto got = static_cast<size_t>(in.gcount());
  cut = false;
  // An empty line still yields a gcount of 1 for its LF; zero with a failed stream means end of
  // input or a read error.
  if (got == 0 && !in.good()) return false;
  // A failbit without eof means the buffer filled before any LF arrived.
  if (in.fail() && !in.eof()) {
    // The bound was reached before a LF: the rest of the line is skipped.
    line.resize(got);
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    // If input ends before the skipped tail reaches a LF, the cut line counts as unterminated.
    endedByLf = !in.eof();
    cut = true;
    return true;
  }
  endedByLf = !in.eof();
  // Example: "abc\n" gives got 4 and line "abc"; a final "abc" without a LF gives got 3 and the
  // same line.
  line.resize(endedByLf ? got - 1 : got);
  return true;
}

int CheckStream(std::istream& in, bool json, Io& io, const std::string& name) {
  GpsSentences sentences;
  Totals totals;
  std::string line;
  bool endedByLf = false;
  bool cut = false;
  // Each line is handed on with its LF (and CR), as a receiver delivers it.
  while (ReadCheckedLine(in, line, endedByLf, cut)) {
    // A sentence that ends in LF alone is read as the track file loader
    // reads it: the CR was lost in a copy, the sentence is whole. Other
    // lines are reported as they are.
    bool lfLineEnd = false;
    if (endedByLf) {
      // Example: "$GPGGA...*47" read with LF becomes "$GPGGA...*47\r\n". A cut line or one not
      // starting with '$' gets only the LF, and a last line without a LF gets nothing.
      lfLineEnd = !cut && !line.empty() && line.front() == '$' && line.back() != '\r';
      if (lfLineEnd) line.push_back('\r');
      line.push_back('\n');
    }
    ++totals.lines;
    LineReport report = CheckLine(line, sentences);
    report.lfLineEnd = lfLineEnd;
    if (lfLineEnd) ++totals.lfLineEnds;
    if (report.rejected) {
      ++totals.rejected;
    } else {
      // Every line not rejected is counted under its mnemonic, including ones whose outcome
      // produced no description.
      ++totals.accepted[std::string(report.mnemonic)];
    }
    if (json) {
      WriteJsonReport(io.out, totals.lines, report);
    } else {
      WriteTextReport(io.out, totals.lines, report);
    }
  }
  // bad() separates a read error from a normal end of input; the report lines already written
  // stay, but no summary follows.
  if (in.bad()) {
    io.err << "orvelle-cli check: cannot read '" << name << "'\n";
    return kExitFailure;
  }
  if (json) {
    WriteJsonSummary(io.out, totals);
  } else {
    WriteTextSummary(io.out, totals);
  }
  return kExitOk;
}

}  // namespace

// "--json" may come anywhere. A lone "-" is not an option, because of the size check, and names
// standard input; a second file is a usage error that names both.
int RunCheckCommand(const Args& args, Io& io) {
  bool json = false;
  const std::string* file = nullptr;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(kCheck, "unknown option '" + arg + "'", io);
    } else if (file != nullptr) {
      return UsageError(kCheck,
                        "only one FILE can be checked, got '" + *file + "' and '" + arg + "'", io);
    } else {
      file = &arg;
    }
  }
  if (file == nullptr) return UsageError(kCheck, "missing FILE (use - for standard input)", io);

  if (*file == "-") return CheckStream(io.in, json, io, "standard input");

  std::error_code error;
  // The error_code overload does not throw; if the status cannot be read, the check is false and
  // opening the stream reports the problem instead.
  if (std::filesystem::is_directory(*file, error)) {
    io.err << "orvelle-cli check: cannot read '" << *file << "': it is a directory\n";
    return kExitFailure;
  }
  // Binary mode hands CR bytes to the parser unchanged.
  std::ifstream stream(*file, std::ios::binary);
  if (!stream) {
    // errno is saved at once, before the writes to err can change it.
    const int savedErrno = errno;
    io.err << "orvelle-cli check: cannot open '" << *file << "': " << std::strerror(savedErrno)
           << "\n";
    return kExitFailure;
  }
  return CheckStream(stream, json, io, *file);
}

}  // namespace orv::cli
