// Print Setup on a machine without printers: it says so, offers the PDF folder, and takes the
// choice without a modal loop of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <optional>

#include <QImage>
#include <QPainter>

#include "platform/print/printer.h"
#include "platform/print/private_files.h"
#include "platform/print/spool.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/print_service.h"
#include "platform/ui_qt/print_setup.h"
#include "tests/support/scoped_env.h"

using namespace qv;

namespace {

// Searches all top-level widgets, as showPrintSetup() hands back no dialog. A dialog that is
// closed but still waiting to be deleted is not visible and does not count.
std::vector<QDialog*> setupDialogs() {
  std::vector<QDialog*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->isVisible() && d->windowTitle() == "Print Setup") out.push_back(d);
  }
  return out;
}

// With no event loop running, processEvents() does not carry out deleteLater(), so those deletions
// are sent first, for all objects.
void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

TEST(PrintSetup, WithoutPrintersTheUserChoosesThePdfFolder) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  // The print folder and the current printer are shared by the whole process. They are reset here
  // and again at the end, so no test depends on the one before it.
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
  // Counting the answers, besides keeping the last one, would reveal a callback that is called
  // twice.
  int answers = 0;
  bool accepted = false;
  ui::showPrintSetup(nullptr, [&](bool ok) {
    ++answers;
    accepted = ok;
  });
  // Asked again while open: the same dialog, and this ask is answered with it.
  std::optional<bool> again;
  ui::showPrintSetup(nullptr, [&](bool ok) { again = ok; });
  std::vector<QDialog*> dialogs = setupDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  QDialog* d = dialogs.front();
  EXPECT_EQ(d->windowModality(), Qt::NonModal) << "other windows keep working";
  // The widgets are found by their object names, so those names are part of what the dialog has to
  // keep.
  auto* folder = d->findChild<QLineEdit*>("printFolder");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->text().toStdString(), print::defaultPrintFolder().string());
  EXPECT_NE(d->findChild<QPushButton*>("chooseFolder"), nullptr);

  qv::testing::TempDir base("qv-print-setup-test");
  // This folder does not exist yet; choosing it must work all the same.
  auto target = base.path() / "Prints";
  folder->setText(QString::fromStdString(target.string()));
  // click() runs the button's handlers at once; settle() then lets the closed dialog be deleted
  // before the answers and the open dialogs are checked.
  d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(again, true);
  EXPECT_EQ(print::printFolder(), target);
  EXPECT_TRUE(print::currentPrinter().pdf);
  EXPECT_TRUE(setupDialogs().empty());

  // Cancelled, nothing changes.
  ui::showPrintSetup(nullptr, [&](bool ok) {
    ++answers;
    accepted = ok;
  });
  ASSERT_EQ(setupDialogs().size(), 1u);
  // A folder is typed in before Cancel, so the check below shows that the text is dropped and the
  // folder chosen earlier still holds.
  setupDialogs().front()->findChild<QLineEdit*>("printFolder")->setText("/elsewhere");
  setupDialogs().front()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  settle();
  // One more than before: the callbacks of the first dialog are not called a second time.
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(print::printFolder(), target);
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
}

// A dialog that goes without an answer, with the window it stood over, tells everyone who asked
// for it that nothing was chosen; the next ask opens a dialog of its own.
TEST(PrintSetup, ADialogGoneWithoutAnAnswerAnswersEveryAskNo) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
  auto over = std::make_unique<QWidget>();
  std::optional<bool> first, second, later;
  ui::showPrintSetup(over.get(), [&](bool ok) { first = ok; });
  // This ask names no parent, yet it joins the dialog that belongs to the other window and shares
  // its fate.
  ui::showPrintSetup(nullptr, [&](bool ok) { second = ok; });
  ASSERT_EQ(setupDialogs().size(), 1u);
  // Destroying the parent destroys the dialog as its child, with no button pressed. The answers
  // have to come from the dialog's going and not from accept or reject.
  over.reset();
  settle();
  EXPECT_EQ(first, false);
  EXPECT_EQ(second, false);
  EXPECT_TRUE(setupDialogs().empty());

  ui::showPrintSetup(nullptr, [&](bool ok) { later = ok; });
  ASSERT_EQ(setupDialogs().size(), 1u) << "a new dialog, not the one gone";
  setupDialogs().front()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  settle();
  EXPECT_EQ(later, false);
  EXPECT_TRUE(setupDialogs().empty());
}

// With no home folder there is no default: the user is told so and asked for a folder, and a
// folder other users could change is refused with the reason while the dialog stays open.
TEST(PrintSetup, WithoutAHomeFolderTheUserIsAskedForAFolderOfTheirOwn) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  qv::testing::EnvVar home("HOME", std::nullopt);
  // The data folder is a second way to a default print folder, so it has to be unset along with
  // the home folder.
  qv::testing::EnvVar data("XDG_DATA_HOME", std::nullopt);
  qv::testing::TempDir base("qv-print-setup-test");
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
  bool accepted = false;
  ui::showPrintSetup(nullptr, [&](bool ok) { accepted = ok; });
  ASSERT_EQ(setupDialogs().size(), 1u);
  QDialog* d = setupDialogs().front();
  auto* folder = d->findChild<QLineEdit*>("printFolder");
  auto* problem = d->findChild<QLabel*>("folderProblem");
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(problem, nullptr);
  EXPECT_TRUE(folder->text().isEmpty());
  bool saysWhy = false;
  // The notice has no object name to look for, so the text of every label in the dialog is
  // searched.
  for (QLabel* l : d->findChildren<QLabel*>()) saysWhy |= l->text().contains("no home folder");
  EXPECT_TRUE(saysWhy);
  // The same button is used for every try below. That holds because a refusal leaves the dialog
  // open, which the loop asserts.
  QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);

  struct Refused {
    std::filesystem::path folder;
    const char* reason;
  };
  std::filesystem::path shared = base.path() / "shared";
  std::filesystem::create_directory(shared);
  // Set after creation, because the process's umask may take permissions away from a new folder.
  std::filesystem::permissions(shared, std::filesystem::perms::all);
  // The link leads to the folder that is itself refused, yet the reason expected is the link, so
  // the link has to be noticed before what it points to.
  std::filesystem::create_directory_symlink(shared, base.path() / "link");
  for (const Refused& r :
       {Refused{"", "Choose a folder"}, Refused{shared, "other users may change"},
        Refused{base.path() / "link", "symbolic link"}}) {
    folder->setText(QString::fromStdString(r.folder.string()));
    ok->click();
    settle();
    ASSERT_EQ(setupDialogs().size(), 1u) << r.folder << ": the dialog stays for another choice";
    EXPECT_TRUE(problem->isVisibleTo(d));
    EXPECT_TRUE(problem->text().contains(r.reason)) << problem->text().toStdString();
    // With no folder taken and no default to fall back on, the path stays empty after each
    // refusal.
    EXPECT_TRUE(print::printFolder().empty());
  }

  // Neither "mine" nor "Prints" exists, so accepting has to create the whole path. The folder must
  // end up open to its owner alone, mode 0700.
  auto target = base.path() / "mine" / "Prints";
  folder->setText(QString::fromStdString(target.string()));
  ok->click();
  settle();
  EXPECT_TRUE(setupDialogs().empty());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(print::printFolder(), target);
  std::string why;
  EXPECT_TRUE(print::checkOwnFolder(target, &why)) << why;
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_all);
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
}

TEST(PrintSetup, InstalledPrintingServesTheFrontEndsHooks) {
  ui::installQtPrinting();
  EXPECT_NE(print::printService(), nullptr);

  // Image controls: a spooled page is drawn as paper; a name that is no file draws nothing.
  print::PageImageQueue q;
  print::Page page;
  page.text(1000, 1000, "Hello");
  ASSERT_TRUE(print::addPage(q, page));
  QImage img(200, 260, QImage::Format_RGB32);
  // Starts black, so a white pixel further down can only come from painting.
  img.fill(Qt::black);
  {
    // The painter lives in a block of its own and has let go of the image before a pixel is read.
    QPainter p(&img);
    EXPECT_TRUE(ui::paintImage(p, QRect(0, 0, 200, 260), QString::fromStdString(q.at(1)->str())));
    EXPECT_FALSE(ui::paintImage(p, QRect(0, 0, 200, 260), "nothing-here.qvp"));
  }
  // Fitted to this rectangle, the paper is drawn at about 0.0235 pixels per thousandth of an inch.
  // The pixel lies near (4250, 8500) on it, well away from the text at (1000, 1000), so it must
  // show bare paper.
  EXPECT_EQ(img.pixel(100, 200), qRgb(255, 255, 255));
  print::discardPages(q);

  // Print Setup from the frame's menu is ours.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // Goes through the general hook rather than showPrintSetup(), so it shows that installing the
    // printing has connected the two.
    ui::openPrintSetup(nullptr);
    ASSERT_EQ(setupDialogs().size(), 1u);
    QDialog* d = setupDialogs().front();
    EXPECT_NE(d->findChild<QLineEdit*>("printFolder"), nullptr);
    d->reject();
    settle();
    EXPECT_TRUE(setupDialogs().empty());
  }
  ui::setPrintSetupOpener({});
  ui::setImagePainter({});
  print::setPrintService(nullptr);
}
