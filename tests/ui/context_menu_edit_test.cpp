/*
 * Checks the edit field's own right-click menu: which items it lists and in what order, which of
 * them it greys for the field's text, selection, read-only state and the clipboard, and what
 * choosing each item does to the field and the clipboard. EnabledItems and Choose each build a
 * fresh menu with CreateContextMenu, so every check sees the menu as it would open at that moment.
 * The clipboard belongs to the application and outlives each test, so a test that depends on its
 * content sets or clears it first.
 */
#include "ui/dialogs/common/context_menu_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

// The items as {Undo, Redo, Cut, Copy, Paste, Delete, Select All}.
using Enabled = std::vector<bool>;

// Separators are skipped, so the flags line up with Enabled's order: nine entries with separators
// at 2 and 7 give seven flags, indices 0 to 6.
Enabled EnabledItems(CContextMenuEdit& edit) {
  const std::unique_ptr<QMenu> menu = edit.CreateContextMenu();
  Enabled enabled;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) enabled.push_back(action->isEnabled());
  }
  return enabled;
}

// Chooses the item as the user would; an item the menu greys does nothing.
void Choose(CContextMenuEdit& edit, const QString& text) {
  const std::unique_ptr<QMenu> menu = edit.CreateContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      // A failed assertion here ends only this helper; the calling test runs on, and its next
      // expectation shows the outcome.
      ASSERT_TRUE(action->isEnabled()) << text.toStdString();
      action->trigger();
      return;
    }
  }
  // Texts are compared with their ampersands, so "Undo" would not match "&Undo".
  FAIL() << "no item " << text.toStdString();
}

TEST(ContextMenuEditTest, TheMenuHasItsItemsInOrderWithTwoSeparators) {
  CContextMenuEdit edit;
  const std::unique_ptr<QMenu> menu = edit.CreateContextMenu();
  QStringList texts;
  std::vector<int> separators;
  for (int i = 0; i < menu->actions().size(); ++i) {
    texts << menu->actions()[i]->text();
    if (menu->actions()[i]->isSeparator()) separators.push_back(i);
  }
  // Separators have empty text, which is why the expected list holds "" at positions 2 and 7.
  EXPECT_EQ(texts, QStringList({"&Undo", "&Redo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "",
                                "Select &All"}));
  EXPECT_EQ(separators, (std::vector<int>{2, 7}));
}

TEST(ContextMenuEditTest, ItemsAreGreyedByTheFieldAndTheClipboard) {
  struct Case {
    const char* name;
    const char* text;
    bool readOnly;
    int selectionStart;  // -1: no selection
    int selectionLength;
    bool clipboardText;
    Enabled expected;
  };
  // With an empty field only Paste is on; Select All is greyed once everything is selected; a
  // read-only field still offers Copy and Select All, but not Cut, Paste or Delete. Each field is
  // new, so Undo and Redo are off in every row.
  const Case cases[] = {
      {"empty", "", false, -1, 0, true, {0, 0, 0, 0, 1, 0, 0}},
      {"caret only, empty clipboard", "abc", false, -1, 0, false, {0, 0, 0, 0, 0, 0, 1}},
      {"part selected", "abc", false, 1, 1, true, {0, 0, 1, 1, 1, 1, 1}},
      {"wholly selected", "abc", false, 0, 3, true, {0, 0, 1, 1, 1, 1, 0}},
      {"read-only, part selected", "abc", true, 1, 1, true, {0, 0, 0, 1, 0, 0, 1}},
      {"read-only, wholly selected", "abc", true, 0, 3, true, {0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.clipboardText) {
      QGuiApplication::clipboard()->setText(QStringLiteral("0800"));
    } else {
      // An empty clipboard greys Paste, as in the second row.
      QGuiApplication::clipboard()->clear();
    }
    CContextMenuEdit edit(QString::fromLatin1(c.text), nullptr);
    edit.setReadOnly(c.readOnly);
    if (c.selectionStart >= 0) {
      edit.setSelection(c.selectionStart, c.selectionLength);
    } else {
      edit.deselect();
    }
    EXPECT_EQ(EnabledItems(edit), c.expected);
  }
}

TEST(ContextMenuEditTest, UndoTakesTheLastChangeBackOnceAndRedoPutsItBack) {
  QGuiApplication::clipboard()->clear();
  CContextMenuEdit edit(QStringLiteral("12"), nullptr);
  EXPECT_EQ(EnabledItems(edit), (Enabled{0, 0, 0, 0, 0, 0, 1}));  // nothing typed yet

  // Moves the caret to the end without selecting, so the insert appends and gives "1234".
  edit.end(false);
  edit.insert(QStringLiteral("34"));
  EXPECT_EQ(EnabledItems(edit), (Enabled{1, 0, 0, 0, 0, 0, 1}));

  Choose(edit, QStringLiteral("&Undo"));
  EXPECT_EQ(edit.text(), "12");
  EXPECT_TRUE(edit.RedoPossible());
  EXPECT_EQ(EnabledItems(edit), (Enabled{0, 1, 0, 0, 0, 0, 1}));

  Choose(edit, QStringLiteral("&Redo"));
  EXPECT_EQ(edit.text(), "1234");
  EXPECT_EQ(EnabledItems(edit), (Enabled{1, 0, 0, 0, 0, 0, 1}));

  // A change after an Undo leaves nothing to redo.
  Choose(edit, QStringLiteral("&Undo"));
  // After the Undo the text is "12"; this insert is the new change that drops the redo step.
  edit.insert(QStringLiteral("5"));
  EXPECT_FALSE(edit.RedoPossible());
  EXPECT_EQ(EnabledItems(edit)[1], false);
  EXPECT_EQ(EnabledItems(edit)[0], true);

  // Read-only greys Undo although there is still a change to take back.
  edit.setReadOnly(true);
  EXPECT_EQ(EnabledItems(edit)[0], false);
}

TEST(ContextMenuEditTest, ClipboardItemsActOnTheField) {
  CContextMenuEdit edit(QStringLiteral("a112"), nullptr);
  // Selects "112", so the cut leaves "a".
  edit.setSelection(1, 3);
  Choose(edit, QStringLiteral("Cu&t"));
  EXPECT_EQ(edit.text(), "a");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "112");

  Choose(edit, QStringLiteral("Select &All"));
  EXPECT_EQ(edit.selectedText(), "a");
  // Paste replaces the selected "a" with the cut "112".
  Choose(edit, QStringLiteral("&Paste"));
  EXPECT_EQ(edit.text(), "112");

  edit.setSelection(0, 1);
  Choose(edit, QStringLiteral("&Copy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1");
  // Delete removes the selected "1" from "112".
  Choose(edit, QStringLiteral("&Delete"));
  EXPECT_EQ(edit.text(), "12");
}

}  // namespace
}  // namespace orv::ui
