// The XML engine's lookup: element names, the cursor over one level, element texts.
#include "exchange/xml_tree.h"

#include <optional>

#include "exchange/xml_escape.h"
#include "exchange/xml_tree_internal.h"

namespace orv {

using xml_tree_internal::EndsToken;
using xml_tree_internal::IsQuote;
using xml_tree_internal::IsSpace;
using xml_tree_internal::kCdataClose;
using xml_tree_internal::kCdataOpen;

// ---------------------------------------------------------------------------
// Names

std::u16string_view XmlTree::NameOf(int element) const {
  // The name is the first token after '<', bounded by the start tag's '>', so `<a b="1">` gives
  // "a". Record 0, out-of-range indices and a tag that starts with a quote all give an empty view.
  if (element <= 0 || element >= RecordCount()) return {};
  int32_t pos = records_[element].start_tag_begin + 1;
  std::optional<Token> token = NextToken(pos, records_[element].start_tag_end);
  if (!token || token->quoted) return {};
  return TokenText(*token);
}

// An empty `wanted` matches any element. Otherwise the element's name must be all of `wanted`, or
// a prefix followed by ' ', '=', '/' or '['. For element "a", "a" and "a=" match while "ab" does
// not, and element "ab" does not match "a".
bool XmlTree::NameMatches(int element, std::u16string_view wanted) const {
  if (wanted.empty()) return true;
  if (element > 0 && element < RecordCount()) {
    // The usual tag, "<" and then the name's first character: compared in
    // place, as the token NameOf() would cut, without cutting it.
    const std::u16string_view text(document_);
    const auto pos = static_cast<size_t>(records_[element].start_tag_begin) + 1;
    const auto limit = static_cast<size_t>(records_[element].start_tag_end);
    // The fast path applies only when a name character follows '<' directly. A tag like "< a>"
    // falls through to NameOf, which skips the blanks.
    if (pos < limit && !IsSpace(text[pos]) && !IsQuote(text[pos]) && !EndsToken(text[pos])) {
      size_t i = 0;
      while (i < wanted.size() && pos + i < limit && !EndsToken(text[pos + i]) &&
             text[pos + i] == wanted[i]) {
        ++i;
      }
      // The tag's name must end where the comparison stopped; otherwise it is longer than the part
      // of `wanted` that matched.
      const bool nameEnds = pos + i >= limit || EndsToken(text[pos + i]);
      if (!nameEnds) return false;
      if (i == wanted.size()) return true;
      const char16_t after = wanted[i];
      return after == u' ' || after == u'=' || after == u'/' || after == u'[';
    }
  }
  std::u16string_view name = NameOf(element);
  if (name.empty() || !wanted.starts_with(name)) return false;
  if (wanted.size() == name.size()) return true;
  // A caller may pass the name with the character that follows it in markup.
  char16_t after = wanted[name.size()];
  return after == u' ' || after == u'=' || after == u'/' || after == u'[';
}

// ---------------------------------------------------------------------------
// Cursor

bool XmlTree::FindElement(std::u16string_view name) {
  // The search starts after current_, or at parent_'s first child when nothing is current, so
  // repeated calls visit each match in document order. A failed search leaves the cursor where it
  // was.
  int candidate = current_ != 0 ? records_[current_].next_sibling : records_[parent_].first_child;
  for (; candidate != 0; candidate = records_[candidate].next_sibling) {
    if (NameMatches(candidate, name)) {
      current_ = candidate;
      child_ = 0;
      return true;
    }
  }
  return false;
}

// Descends into current_. child_, set by LeaveElement, becomes current, so leaving and entering
// again resumes after the same child. When it is 0, FindElement starts from the first child.
bool XmlTree::EnterElement() {
  if (current_ == 0) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  return true;
}

// child_ remembers where the cursor stood inside, and current_ returns to the element just left,
// so FindElement continues with that element's next sibling.
bool XmlTree::LeaveElement() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = records_[parent_].parent;
  return true;
}

std::u16string XmlTree::ElementName() const {
  return std::u16string(NameOf(current_));
}

// Only an element with no child elements and non-empty text between its tags has content. It is
// returned raw, so "<a>1&amp;2</a>" gives "1&amp;2".
std::optional<std::u16string_view> XmlTree::TextContent(int element) const {
  if (element <= 0 || element >= RecordCount()) return std::nullopt;
  const ElementRecord& record = records_[element];
  if (record.first_child != 0 || record.IsEmptyElement()) return std::nullopt;
  const int32_t begin = record.start_tag_end + 1;
  const int32_t end = record.end_tag_begin;
  if (end <= begin) return std::nullopt;
  return std::u16string_view(document_).substr(begin, end - begin);
}

namespace {

// The text inside a CDATA section that opens the content, after blanks.
std::optional<std::u16string_view> CdataText(std::u16string_view content) {
  // Only a CDATA section that opens the content counts, and only the text up to the first "]]>" is
  // returned.
  size_t lead = 0;
  while (lead < content.size() && IsSpace(content[lead])) ++lead;
  if (!content.substr(lead).starts_with(kCdataOpen)) return std::nullopt;
  const size_t open = lead + kCdataOpen.size();
  const size_t close = content.find(kCdataClose, open);
  if (close == std::u16string_view::npos) return std::nullopt;
  return content.substr(open, close - open);
}

}  // namespace

std::u16string XmlTree::ElementTextOf(int element) const {
  const std::optional<std::u16string_view> content = TextContent(element);
  if (!content) return {};
  // CDATA text is returned as written, with no entity decoding.
  if (const std::optional<std::u16string_view> cdata = CdataText(*content)) {
    return std::u16string(*cdata);
  }
  return DecodeXmlEntities(*content);
}

// The result views document_ when no decoding is needed and `storage` only when entities had to be
// decoded. The caller must keep both unchanged while the view is in use.
std::u16string_view XmlTree::ElementTextView(std::u16string& storage) const {
  const std::optional<std::u16string_view> content = TextContent(current_);
  if (!content) return {};
  if (const std::optional<std::u16string_view> cdata = CdataText(*content)) return *cdata;
  // Without an '&' there is nothing to decode, so nothing is copied.
  if (content->find(u'&') == std::u16string_view::npos) return *content;
  storage = DecodeXmlEntities(*content);
  return storage;
}

}  // namespace orv
