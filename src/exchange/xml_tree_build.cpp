// The XML engine's building: elements appended and attributes set, the index kept in step.
#include "exchange/xml_tree.h"

#include <optional>

#include "exchange/xml_escape.h"
#include "exchange/xml_tree_internal.h"

namespace orv {

using xml_tree_internal::EndsToken;
using xml_tree_internal::IsQuote;
using xml_tree_internal::kMaxDocumentLength;

namespace {

// Every written element is followed by this pair, so each stands on its own line. AppendElement
// also looks for it after a sibling so the line end stays with that sibling.
constexpr std::u16string_view kLineEnd = u"\r\n";

// A name we write must read back as one token and must not break the markup.
bool IsWritableName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name) {
    // EndsToken covers blanks, '<', '>', '=', '/', '?', '!' and backslash, which would split the
    // name when NextToken reads it back. Quotes, '&' and brackets are refused too, so "a b" or
    // "x&y" is rejected.
    if (EndsToken(c) || IsQuote(c) || c == u'&' || c == u'[' || c == u']') return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

bool XmlTree::FitsInIndex(size_t added) const {
  // The limit is on the document's length because every record offset is an int32_t. Staying
  // within it keeps each shifted offset representable.
  return document_.size() + added <= kMaxDocumentLength;
}

// Walks the subtree in pre-order with no recursion and no stack. It goes down through first_child,
// and from a leaf it climbs through parent until it finds a node with a next sibling. Every record
// it reaches gets all four tag offsets moved by `delta`.
void XmlTree::ShiftSubtree(int root, int32_t delta) {
  int node = root;
  for (;;) {
    ElementRecord& record = records_[node];
    record.start_tag_begin += delta;
    record.start_tag_end += delta;
    record.end_tag_begin += delta;
    record.end_tag_end += delta;
    if (record.first_child != 0) {
      node = record.first_child;
      continue;
    }
    while (node != root && records_[node].next_sibling == 0) node = records_[node].parent;
    if (node == root) return;
    node = records_[node].next_sibling;
  }
}

// Moves `first`, each later sibling and all of their subtrees. A `first` of 0 ends the chain at
// once and moves nothing.
void XmlTree::ShiftSiblingsFrom(int first, int32_t delta) {
  for (int sibling = first; sibling != 0; sibling = records_[sibling].next_sibling) {
    ShiftSubtree(sibling, delta);
  }
}

// Text changed inside `parent`, before `first_following_sibling`: what lies
// behind is the following siblings, the end tags of the enclosing elements
// and everything that follows them. Only those records move, so appending at
// the end of a document costs its depth, not its size.
void XmlTree::ShiftFollowing(int parent, int first_following_sibling, int32_t delta) {
  ShiftSiblingsFrom(first_following_sibling, delta);
  // Each ancestor's start tag lies before the change and stays put; only its end tag moves, along
  // with its later siblings. Record 0 has no tags, so it ends the climb.
  for (int ancestor = parent; ancestor != 0; ancestor = records_[ancestor].parent) {
    records_[ancestor].end_tag_begin += delta;
    records_[ancestor].end_tag_end += delta;
    ShiftSiblingsFrom(records_[ancestor].next_sibling, delta);
  }
}

// `relative` holds the tag offsets counted from the start of `element_text`, and adding the old
// document length places them. Afterwards the cursor stands on the new element with no child
// remembered.
bool XmlTree::AppendTopLevel(const std::u16string& element_text, const ElementRecord& relative) {
  // A document has one top-level element; a second one would never be read.
  if (records_[0].first_child != 0) return false;
  if (!FitsInIndex(element_text.size())) return false;
  const int32_t pos = static_cast<int32_t>(document_.size());
  document_ += element_text;
  const int element = TakeRecord(0);
  ElementRecord& record = records_[element];
  record.start_tag_begin = pos;
  record.start_tag_end = pos + relative.start_tag_end;
  record.end_tag_begin = pos + relative.end_tag_begin;
  record.end_tag_end = pos + relative.end_tag_end;
  // Record 0 stands for the document itself; its only child is the top-level element.
  records_[0].first_child = records_[0].last_child = element;
  current_ = element;
  child_ = 0;
  return true;
}

// Writes <name>escaped text</name>, or <name/> when `text` is absent, followed by CR LF. It goes
// into parent_ after current_, or after the last child when current_ is 0. The cursor then moves
// to the new element, so successive calls append in order.
bool XmlTree::AppendElement(std::u16string_view name, std::optional<std::u16string_view> text) {
  if (!IsWritableName(name)) return false;

  std::u16string element_text;
  element_text.reserve(name.size() * 2 + 8 + (text ? text->size() : 0));
  element_text += u'<';
  element_text += name;
  if (text) {
    element_text += u'>';
    element_text += EscapeXmlText(*text);
    element_text += u"</";
    element_text += name;
    element_text += u'>';
  } else {
    element_text += u"/>";
  }
  // The new element's tags, relative to the start of its text.
  ElementRecord relative;
  // For name "ele" and text "5", element_text is "<ele>5</ele>" (12 units): start_tag_end 4,
  // end_tag_end 11, end_tag_begin 11-2-3 = 6, the '<' of "</ele>". For "<ele/>" they are 5, 5 and
  // 4, the same shape the parser records for an empty element.
  relative.start_tag_end = static_cast<int32_t>(name.size()) + (text ? 1 : 2);
  relative.end_tag_end = static_cast<int32_t>(element_text.size()) - 1;
  relative.end_tag_begin = text ? relative.end_tag_end - 2 - static_cast<int32_t>(name.size())
                                : relative.start_tag_end - 1;
  // The line end is added after end_tag_end was taken, so that offset points at the final '>' and
  // not past the line end.
  element_text += kLineEnd;

  // A parent_ of 0 means the cursor is at the top level.
  if (parent_ == 0) return AppendTopLevel(element_text, relative);

  const int parent = parent_;
  // This is a copy, because TakeRecord below may grow records_ and move its elements. The copy
  // also keeps the parent's state from before the edit, which the final shift tests.
  ElementRecord parent_record = records_[parent];
  const int after = current_ != 0 ? current_ : parent_record.last_child;
  int32_t pos = 0;
  int32_t inserted = 0;

  // With "<p/>" at 0, slash is 2 and element_text is "<e/>\r\n". The replacement is 13 units and
  // the document becomes "<p>\r\n<e/>\r\n</p>". So pos = 5, the parent's end_tag_begin = 11,
  // end_tag_end = 14 and inserted = 11.
  if (parent_record.IsEmptyElement()) {
    // "<p/>" becomes "<p>", line end, the new element, "</p>".
    std::u16string_view parent_name = NameOf(parent);
    std::u16string replacement;
    replacement.reserve(element_text.size() + parent_name.size() + 6);
    replacement += u'>';
    replacement += kLineEnd;
    replacement += element_text;
    replacement += u"</";
    replacement += parent_name;
    replacement += u'>';
    if (!FitsInIndex(replacement.size())) return false;
    const int32_t slash = parent_record.end_tag_begin;
    document_.replace(slash, 2, replacement);
    inserted = static_cast<int32_t>(replacement.size()) - 2;
    pos = slash + 1 + static_cast<int32_t>(kLineEnd.size());
    ElementRecord& rewritten = records_[parent];
    rewritten.start_tag_end = slash;
    rewritten.end_tag_begin = pos + static_cast<int32_t>(element_text.size());
    rewritten.end_tag_end = slash + static_cast<int32_t>(replacement.size()) - 1;
    // The parent's own offsets were just rewritten in full, so the shift starts at its parent and
    // its next sibling.
    ShiftFollowing(rewritten.parent, rewritten.next_sibling, inserted);
  } else {
    if (!FitsInIndex(element_text.size())) return false;
    if (after != 0) {
      // The new element goes right after the sibling's closing '>'.
      pos = records_[after].end_tag_end + 1;
      // Keep the sibling's line end with the sibling.
      if (std::u16string_view(document_).substr(pos).starts_with(kLineEnd)) {
        pos += static_cast<int32_t>(kLineEnd.size());
      } else if (pos < parent_record.end_tag_begin && document_[pos] == u'\n') {
        ++pos;
      }
    } else {
      // With no child to follow, the element goes just before the parent's end tag, after any text
      // the parent holds.
      pos = parent_record.end_tag_begin;
    }
    document_.insert(static_cast<size_t>(pos), element_text);
    inserted = static_cast<int32_t>(element_text.size());
  }

  // Taken after the edit, and the record and parent references are fetched afterwards, because
  // TakeRecord may reallocate records_.
  const int element = TakeRecord(parent);
  ElementRecord& record = records_[element];
  record.start_tag_begin = pos;
  record.start_tag_end = pos + relative.start_tag_end;
  record.end_tag_begin = pos + relative.end_tag_begin;
  record.end_tag_end = pos + relative.end_tag_end;
  ElementRecord& linked_parent = records_[parent];
  if (after != 0) {
    record.next_sibling = records_[after].next_sibling;
    records_[after].next_sibling = element;
    // Inserting after the last child makes the new element the last child.
    if (linked_parent.last_child == after) linked_parent.last_child = element;
  } else {
    linked_parent.first_child = linked_parent.last_child = element;
  }
  // Only the parent's end tag and what follows the new element move. record.next_sibling is the
  // first sibling after it, so the new element's own fresh offsets are not shifted.
  if (!parent_record.IsEmptyElement()) ShiftFollowing(parent, record.next_sibling, inserted);

  current_ = element;
  child_ = 0;
  return true;
}

// Replaces the value of an existing name=value pair in the start tag, or adds ' name="value"'
// before the tag's '>' (before the '/' of an empty element). Every offset from the edit on is then
// shifted by the length change.
bool XmlTree::SetAttribute(int element, std::u16string_view name, std::u16string_view value) {
  if (element <= 0 || element >= RecordCount() || !IsWritableName(name)) return false;
  const ElementRecord& record = records_[element];
  std::u16string quoted_value = u"\"" + EscapeXmlAttribute(value) + u"\"";

  int32_t edit_begin = 0;
  int32_t edit_length = 0;
  std::u16string replacement;

  // Look for name = value among the start tag's tokens.
  const int32_t limit = record.start_tag_end;
  // Scanning stops at start_tag_end, so the tag's '>' is never read as a token.
  int32_t scan = record.start_tag_begin + 1;
  NextToken(scan, limit);  // the tag name
  bool found = false;
  while (std::optional<Token> token = NextToken(scan, limit)) {
    // A quoted token equal to the name is some attribute's value, not a name, so it is passed
    // over.
    if (token->quoted || TokenText(*token) != name) continue;
    // The lookahead uses its own position, so a name without "=" and a value consumes nothing and
    // the scan goes on from the next token.
    int32_t probe = scan;
    std::optional<Token> equals = NextToken(probe, limit);
    if (!equals || equals->quoted || document_[equals->begin] != u'=') continue;
    std::optional<Token> old_value = NextToken(probe, limit);
    // An unquoted value is taken only if it does not start with a token-ending character: in
    // `a=/>` the '/' is not a value. A replaced value always comes out quoted, so a=5 becomes
    // a="5".
    if (!old_value || (!old_value->quoted && EndsToken(document_[old_value->begin]))) continue;
    edit_begin = old_value->raw_begin;
    edit_length = old_value->raw_end - old_value->raw_begin;
    replacement = std::move(quoted_value);
    found = true;
    break;
  }
  if (!found) {
    // For "<e/>" the insert lands before the '/', which gives `<e a="1"/>`; otherwise it lands
    // before the '>'.
    edit_begin = record.IsEmptyElement() ? record.end_tag_begin : record.start_tag_end;
    replacement = u" ";
    replacement += name;
    replacement += u'=';
    replacement += quoted_value;
  }
  // The change is negative when the new value is shorter, and only growth needs the size check.
  const int32_t delta = static_cast<int32_t>(replacement.size()) - edit_length;
  if (delta > 0 && !FitsInIndex(static_cast<size_t>(delta))) return false;
  document_.replace(static_cast<size_t>(edit_begin), static_cast<size_t>(edit_length), replacement);

  // Everything from the start tag's ">" on moves: this element's tag ends,
  // its children and whatever follows it.
  ElementRecord& changed = records_[element];
  changed.start_tag_end += delta;
  changed.end_tag_begin += delta;
  changed.end_tag_end += delta;
  // The children are moved subtree by subtree, from the first child along its sibling chain.
  ShiftSiblingsFrom(changed.first_child, delta);
  ShiftFollowing(changed.parent, changed.next_sibling, delta);
  return true;
}

}  // namespace orv
