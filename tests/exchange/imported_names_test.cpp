#include "exchange/imported_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

// 38 bytes: two more make the 40 a name keeps.
const std::string k38 = "Alpine hut below the northern ridge no";
const std::string k40 = k38 + " 7";

struct NamesCase {
  const char* legend;
  std::vector<std::string> given;   // the file's names, in the order they are stored
  std::vector<std::string> stored;  // what each is stored under
  std::vector<bool> renamed;        // whether each is reported as renamed
};

class ImportedNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ImportedNamesTest, KeepsNamesOfOneFileApart) {
  const NamesCase& row = GetParam();
  ImportedNames names(std::vector<std::string_view>(row.given.begin(), row.given.end()));
  for (size_t i = 0; i < row.given.size(); ++i) {
    SCOPED_TRACE(row.given[i]);
    const ImportedName named = names.NameFor(row.given[i]);
    EXPECT_EQ(named.name, row.stored[i]);
    EXPECT_LE(named.name.size(), 40u);
    EXPECT_EQ(named.original.empty(), !row.renamed[i]);
    if (row.renamed[i]) {
      EXPECT_EQ(named.original, row.given[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportedNamesTest,
    ::testing::Values(
        NamesCase{"DifferentTails",
                  {k40 + " upper", k40 + " lower", k40 + " middle"},
                  {k40, k38 + "~2", k38 + "~3"},
                  {false, true, true}},
        // The same name again (a route point naming a waypoint of the file) is that item.
        NamesCase{"SameNameTwice",
                  {k40 + " upper", k40 + " lower", k40 + " lower", k40 + " upper"},
                  {k40, k38 + "~2", k38 + "~2", k40},
                  {false, true, true, false}},
        NamesCase{"NamesThatNeedNoCut",
                  {"Hut", "Peak", "Hut"},
                  {"Hut", "Peak", "Hut"},
                  {false, false, false}},
        // Only the cut makes these the same; the cleaned text alone does not count.
        NamesCase{"SeparatorsAndBlanks",
                  {"a,b", "a;b", " a;b "},
                  {"a;b", "a;b", "a;b"},
                  {false, false, false}},
        // A name the file spells out in full keeps it, wherever it stands.
        NamesCase{"WholeNameComesLater", {k40 + " upper", k40}, {k38 + "~2", k40}, {true, false}},
        // A numbered name the file holds itself is skipped.
        NamesCase{"NumberedNameInTheFile",
                  {k40 + " upper", k40 + " lower", k38 + "~2"},
                  {k40, k38 + "~3", k38 + "~2"},
                  {false, true, false}},
        // 37 bytes, then a two-byte letter: the further cut drops the whole letter.
        NamesCase{
            "NeverInsideACharacter",
            {k38.substr(0, 37) + "\xC3\xBC" + "x tail", k38.substr(0, 37) + "\xC3\xBC" + "x end"},
            {k38.substr(0, 37) + "\xC3\xBC" + "x", k38.substr(0, 37) + "~2"},
            {false, true}},
        // The further cut ends on a blank: it goes, as at the end of any name.
        NamesCase{"BlankBeforeTheNumber",
                  {k38.substr(0, 37) + " xy 1", k38.substr(0, 37) + " xy 2"},
                  {k38.substr(0, 37) + " xy", k38.substr(0, 37) + "~2"},
                  {false, true}}),
    [](const auto& info) { return info.param.legend; });

TEST(ImportedNumberedNames, TwoDigitsTakeAnotherByte) {
  std::vector<std::string> given;
  for (char tail = 'a'; tail <= 'k'; ++tail) given.push_back(k40 + " " + tail);
  ImportedNames names(std::vector<std::string_view>(given.begin(), given.end()));
  std::vector<std::string> stored;
  for (const std::string& name : given) stored.push_back(names.NameFor(name).name);
  EXPECT_EQ(stored[0], k40);
  EXPECT_EQ(stored[1], k38 + "~2");
  EXPECT_EQ(stored[8], k38 + "~9");
  EXPECT_EQ(stored[9], k38.substr(0, 37) + "~10");
  EXPECT_EQ(stored[10], k38.substr(0, 37) + "~11");
}

}  // namespace
}  // namespace orv
