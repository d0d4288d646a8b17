// The XML engine's parsing: the text cut into tokens and the index of elements built.
#include "exchange/xml_tree.h"

#include <algorithm>
#include <cstring>

#include "exchange/xml_tree_internal.h"
#include "platform/large_buffer.h"

namespace orv {

using xml_tree_internal::EndsToken;
using xml_tree_internal::IsQuote;
using xml_tree_internal::IsSpace;
using xml_tree_internal::kCdataClose;
using xml_tree_internal::kMaxDocumentLength;

namespace {

// The next "<" from `from`, or -1. Looked for four units at a time: the
// text between tags of a track is long coordinate lists.
int32_t FindTagOpen(const std::u16string& text, int32_t from) {
  if (from < 0) return -1;
  const char16_t* data = text.data();
  const size_t size = text.size();
  size_t i = static_cast<size_t>(from);
  constexpr uint64_t kOnes = 0x0001000100010001ull;
  constexpr uint64_t kHighs = 0x8000800080008000ull;
  constexpr uint64_t kPattern = kOnes * u'<';
  for (; i + 4 <= size; i += 4) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    const uint64_t x = word ^ kPattern;
    if (((x - kOnes) & ~x & kHighs) != 0) break;
  }
  for (; i < size; ++i) {
    if (data[i] == u'<') return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t Find(const std::u16string& text, std::u16string_view what, int32_t from) {
  if (from < 0 || static_cast<size_t>(from) > text.size()) return -1;
  size_t found = text.find(what, static_cast<size_t>(from));
  return found == std::u16string::npos ? -1 : static_cast<int32_t>(found);
}

}  // namespace

XmlTree::XmlTree() {
  ResetIndex(8);
}

// ---------------------------------------------------------------------------
// Tokens

std::optional<XmlTree::Token> XmlTree::NextToken(int32_t& pos, int32_t limit) const {
  while (pos < limit && IsSpace(document_[pos])) ++pos;
  if (pos >= limit) return std::nullopt;
  Token token;
  token.raw_begin = pos;
  char16_t first = document_[pos];
  if (IsQuote(first)) {
    token.quoted = true;
    token.begin = pos + 1;
    int32_t close = token.begin;
    while (close < limit && document_[close] != first) ++close;
    token.end = close;
    // An unclosed quote runs to the limit, so the caller sees the text end.
    pos = close < limit ? close + 1 : limit;
    token.raw_end = pos;
    return token;
  }
  token.begin = pos;
  int32_t end = pos;
  while (end < limit && !EndsToken(document_[end])) ++end;
  if (end == pos) end = pos + 1;
  token.end = end;
  token.raw_end = end;
  pos = end;
  return token;
}

std::u16string_view XmlTree::TokenText(const Token& token) const {
  return std::u16string_view(document_).substr(token.begin, token.end - token.begin);
}

// ---------------------------------------------------------------------------
// Parsing

void XmlTree::ResetIndex(size_t capacity) {
  // Reserved, not filled: the records are written once, when taken.
  records_ = {};
  records_.reserve(capacity);
  AdviseLargeBuffer(records_.data(), capacity * sizeof(ElementRecord));
  records_.emplace_back();
  ResetCursor();
}

int XmlTree::TakeRecord(int parent) {
  if (records_.size() == records_.capacity()) {
    records_.reserve(records_.capacity() + records_.capacity() / 2);
  }
  const int index = static_cast<int>(records_.size());
  records_.emplace_back().parent = parent;
  return index;
}

bool XmlTree::Fail(std::u16string message) {
  error_text_ = std::move(message);
  ResetIndex(8);
  return false;
}

bool XmlTree::FailFor(std::u16string_view prefix, int element, std::u16string_view suffix) {
  std::u16string message(prefix);
  message += NameOf(element);
  message += suffix;
  return Fail(std::move(message));
}

bool XmlTree::ParseText(std::u16string text) {
  document_ = std::move(text);
  error_text_.clear();
  if (document_.size() > kMaxDocumentLength) return Fail(u"Document too large");
  // Every element takes one "<", so their count bounds the index: reserved
  // once, it never moves while a large document is read. Reserved pages
  // that are never written cost nothing.
  ResetIndex(static_cast<size_t>(std::count(document_.begin(), document_.end(), u'<')) + 1);

  int32_t pos = 0;
  int top = 0;
  std::u16string_view name;
  StartResult result = ParseStartTag(0, pos, top, name);
  if (result == StartResult::kError) return false;
  // A stray end tag before any element leaves nothing to read either.
  if (result == StartResult::kNoMoreChildren) return Fail(u"Element tag not found");
  records_[0].first_child = records_[0].last_child = top;
  if (records_[top].IsEmptyElement()) return true;

  // An explicit stack instead of recursion: nesting depth is set by the
  // input, and a deep file must not exhaust the thread's stack.
  // Each open element with its name, which its end tag must repeat.
  struct OpenElement {
    int element;
    std::u16string_view name;
  };
  std::vector<OpenElement> open{{top, name}};
  while (!open.empty()) {
    const int parent = open.back().element;
    int child = 0;
    result = ParseStartTag(parent, pos, child, name);
    if (result == StartResult::kError) return false;
    if (result == StartResult::kNoMoreChildren) {
      if (!ParseEndTag(parent, open.back().name, pos)) return false;
      open.pop_back();
      continue;
    }
    ElementRecord& parent_record = records_[parent];
    if (parent_record.last_child == 0) {
      parent_record.first_child = child;
    } else {
      records_[parent_record.last_child].next_sibling = child;
    }
    parent_record.last_child = child;
    if (!records_[child].IsEmptyElement()) open.push_back({child, name});
  }
  return true;
}

bool XmlTree::SkipMarkupNode(int32_t lt, int32_t& pos) {
  const int32_t length = static_cast<int32_t>(document_.size());
  int32_t end = -1;
  if (document_[lt + 1] == u'?') {
    end = Find(document_, u"?>", lt + 2);
    if (end >= 0) end += 2;
  } else if (lt + 2 < length && document_[lt + 2] == u'-') {
    end = Find(document_, u"-->", std::min(lt + 4, length));
    if (end >= 0) end += 3;
  } else if (lt + 2 < length && document_[lt + 2] == u'[') {
    end = Find(document_, kCdataClose, lt + 3);
    if (end >= 0) end += 3;
  } else {
    // A declaration: ">" inside brackets (an internal subset) or quotes does
    // not end it.
    int depth = 0;
    for (int32_t at = lt + 2; at < length; ++at) {
      char16_t c = document_[at];
      if (IsQuote(c)) {
        int32_t close = Find(document_, std::u16string_view(&c, 1), at + 1);
        if (close < 0) break;
        at = close;
      } else if (c == u'[') {
        ++depth;
      } else if (c == u']') {
        --depth;
      } else if (c == u'>' && depth <= 0) {
        end = at + 1;
        break;
      }
    }
  }
  if (end < 0) return Fail(u"Invalid node");
  pos = end;
  return true;
}

XmlTree::StartResult XmlTree::ParseStartTag(int parent, int32_t& pos, int& element,
                                            std::u16string_view& elementName) {
  const int32_t length = static_cast<int32_t>(document_.size());
  for (;;) {
    int32_t lt = FindTagOpen(document_, pos);
    if (lt < 0) {
      // Inside an element the missing end tag is the better message.
      if (parent != 0) return StartResult::kNoMoreChildren;
      Fail(u"Element tag not found");
      return StartResult::kError;
    }
    int32_t scan = lt + 1;
    std::optional<Token> name = NextToken(scan, length);
    if (!name) {
      Fail(u"Abrupt end within tag");
      return StartResult::kError;
    }
    if (name->quoted) {
      Fail(u"Tag starts with quote");
      return StartResult::kError;
    }
    char16_t marker = document_[lt + 1];
    if (marker == u'?' || marker == u'!') {
      if (!SkipMarkupNode(lt, pos)) return StartResult::kError;
      continue;
    }
    if (marker == u'/') {
      pos = lt;
      return StartResult::kNoMoreChildren;
    }
    // Find the ">" of the start tag; one inside a quoted value does not count.
    int32_t gt = name->raw_begin;
    while (gt < length && document_[gt] != u'>') {
      if (IsQuote(document_[gt])) {
        int32_t close = Find(document_, std::u16string_view(&document_[gt], 1), gt + 1);
        if (close < 0) {
          gt = length;
          break;
        }
        gt = close;
      }
      ++gt;
    }
    if (gt >= length) {
      Fail(u"End of tag not found");
      return StartResult::kError;
    }
    element = TakeRecord(parent);
    elementName = TokenText(*name);
    ElementRecord& record = records_[element];
    record.start_tag_begin = lt;
    record.start_tag_end = gt;
    if (document_[gt - 1] == u'/') {
      record.end_tag_begin = gt - 1;
      record.end_tag_end = gt;
    } else {
      // Not known until the end tag is read. Left at 0, a "<>" at the very
      // start (start_tag_end 1) would pass for an empty element.
      record.end_tag_begin = record.end_tag_end = -1;
    }
    pos = gt + 1;
    return StartResult::kElement;
  }
}

bool XmlTree::ParseEndTag(int element, std::u16string_view elementName, int32_t& pos) {
  const int32_t length = static_cast<int32_t>(document_.size());
  int32_t lt = FindTagOpen(document_, pos);
  if (lt < 0) return FailFor(u"End tag of ", element, u" element not found");
  int32_t scan = lt + 1;
  std::optional<Token> slash = NextToken(scan, length);
  if (!slash || slash->quoted || document_[slash->begin] != u'/') {
    return FailFor(u"Expecting end tag of element ", element, u"");
  }
  std::optional<Token> name = NextToken(scan, length);
  if (!name) return FailFor(u"End tag not completed for element ", element, u"");
  if (name->quoted || TokenText(*name) != elementName) {
    return FailFor(u"End tag does not correspond to ", element, u"");
  }
  for (;;) {
    std::optional<Token> token = NextToken(scan, length);
    if (!token) return FailFor(u"End tag not completed for element ", element, u"");
    if (!token->quoted && document_[token->begin] == u'>') {
      ElementRecord& record = records_[element];
      record.end_tag_begin = lt;
      record.end_tag_end = token->begin;
      pos = token->begin + 1;
      return true;
    }
  }
}

}  // namespace orv
