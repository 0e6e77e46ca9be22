// The window in Ukrainian: its menus come from the compiled translation, the
// messages from the catalogue; the language setting is kept in Settings.ini.
#include <QMenuBar>
#include <QComboBox>
#include <QDialog>
#include <QRegularExpression>

#include "texts/uTextCatalogue.h"
#include "ui/uPlayerSettings.h"
#include "ui/uWindowLanguage.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {

struct Language_ : WindowTest {
  void TearDown() override {
    InstallWindowLanguage("en");
    WindowTest::TearDown();
  }
};

// Every entry of the menu and its submenus, as "Menu / entry".
void CollectEntries(const QMenu* menu, const QString& path, QStringList& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString here = path + " / " + a->text();
    out << here;
    if (a->menu()) CollectEntries(a->menu(), here, out);
  }
}

TEST_F(Language_, MenusAndTitlesInUkrainian) {
  InstallWindowLanguage("uk");
  StartWindow();
  QStringList top;
  for (QAction* a : form->menuBar()->actions()) top << a->text();
  for (const char* title : {"Файл", "Касета", "Інструменти", "Вигляд", "Довідка"})
    EXPECT_TRUE(top.contains(QString::fromUtf8(title))) << top.join(", ").toStdString();

  // No entry left in English: each has Cyrillic letters, but the machine's
  // own names (modes, file names, timer kinds).
  const QRegularExpression cyrillic("[\\x{0400}-\\x{04FF}]");
  const QRegularExpression ownName("^(\\d+x\\d+|\\d\\.Sav|ver1\\.VokLVE|\\.log|RDTSC|Intr BL/BS)$");
  for (QAction* a : form->menuBar()->actions()) {
    QStringList entries{a->text()};
    if (a->menu()) CollectEntries(a->menu(), a->text(), entries);
    for (const QString& entry : entries) {
      const QString last = entry.section(" / ", -1);
      if (ownName.match(last).hasMatch() || last.isEmpty()) continue;
      EXPECT_TRUE(cyrillic.match(last).hasMatch()) << entry.toStdString();
    }
  }
  EXPECT_EQ(TextLanguage(), Language::Ukrainian);
  EXPECT_EQ(form->ComboBoxGames->placeholderText(), QString::fromUtf8("(виберіть гру)"));
}

TEST_F(Language_, TheSettingsDialogKeepsTheLanguageInSettingsIni) {
  StartWindow();
  SettingsDialogHook = [](QDialog* dialog) {
    auto* language = dialog->findChild<QComboBox*>("Language");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(language->findData("ru"));
    dialog->accept();
  };
  ShowSettingsDialog(form);
  SettingsDialogHook = nullptr;
  EXPECT_EQ(LanguageSetting(), "ru");
  EXPECT_EQ(TextLanguage(), Language::Russian);  // the messages at once
  InstallWindowLanguage("original");
  EXPECT_EQ(Text(TextId::ChooseGame), "(выберите игру)");
  EXPECT_EQ(Text(TextId::RunningTitle), "VOK \xD0\xB5mulator for PK-01 Lvov    1.44Beta");
  EXPECT_EQ(Text(TextId::OpenDialogTitle), "Открыть файл образа ПК-ЛЬВОВ");
}

}  // namespace
