// One QApplication for a test program that draws with Qt (pages, PDF files), on the offscreen
// platform unless the environment asks for another. Compiled into each such program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane-tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    // What the program remembers between runs stays with the test program, never the user's.
    settings_ = new QTemporaryDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_->path());
  }
  void TearDown() override {
    delete settings_;
    settings_ = nullptr;
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
  QTemporaryDir* settings_ = nullptr;
};

const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
