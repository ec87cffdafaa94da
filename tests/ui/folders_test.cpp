// Where the window looks for list.txt and opens its file dialogs, run from
// a build tree and installed; and the sample lists of サンプルを開く.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <sys/stat.h>

#include "ui/program_folders.h"
#include "window_fixture.h"

namespace kototsuna::testing {
namespace {

// Checks which folders the program uses for list.txt, its file dialogs and its sample lists,
// depending on whether it runs from a build tree or from an install. The window tests lay out
// folders inside the test folder, hand them over in a MainWindowSetup and then call Show, so the
// files must be in place before that call. Other tests call the folder functions directly, with
// real permissions or with environment variables that ScopedEnv changes and puts back. The last
// suites trigger sample items and read the start-up hint.
QString Q(const std::string& path) { return QString::fromStdString(path); }

// Sets an environment variable for the life of the object, then puts back
// what was there.
class ScopedEnv {
 public:
  // Whether the variable was set is noted before anything changes, because unset and set to an
  // empty value must be restored differently.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    if (had_) old_ = qgetenv(name);
    // A null QByteArray removes the variable, while QByteArray("") is empty but not null and sets
    // it to an empty value.
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

struct FolderCase {
  const char* name;
  bool installed;  // the program sits in prefix/bin with prefix/share/kototsuna beside it
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << c.name; }

class FoldersTest : public WindowTest, public ::testing::WithParamInterface<FolderCase> {
 protected:
  // The program's folder: the test folder itself, or the bin folder of an
  // install laid out in it.
  std::string ProgramDir() {
    if (!GetParam().installed) return dir_.path().toStdString();
    // The share/kototsuna folder beside bin is what makes this count as an install. The checks are
    // EXPECTs because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(QDir(dir_.path()).mkpath("prefix/bin"));
    EXPECT_TRUE(QDir(dir_.path()).mkpath("prefix/share/kototsuna"));
    return PathIn("prefix/bin");
  }
  // Only names the folder and does not make it, so a test can see whether the window does.
  std::string DataDir() const { return PathIn("user-data/kototsuna"); }
  std::string HomeDir() const { return PathIn("user-home"); }
};

TEST_P(FoldersTest, ListTxtAndTheDialogsFirstFolderFollowHowTheProgramRuns) {
  const std::string program = ProgramDir();
  // A list.txt in each place; only the one where the program looks is read.
  WriteBytes(program + "/list.txt", Sjis("りす\r\nすずめ\r\n"));
  // Made for the build tree too, so that a wrong list.txt is there to be picked up: it has three
  // words, the one beside the program two.
  ASSERT_TRUE(QDir().mkpath(Q(DataDir())));
  WriteBytes(DataDir() + "/list.txt", Sjis("かめ\r\nめだか\r\nかもめ\r\n"));
  MainWindowSetup setup;
  setup.app_dir = program;
  Show(std::move(setup));

  const std::string list_dir = GetParam().installed ? DataDir() : program;
  EXPECT_EQ(window_->listDir(), list_dir + "/");
  EXPECT_EQ(Items(), GetParam().installed ? SjisLines({"かめ", "めだか", "かもめ"}) : SjisLines({"りす", "すずめ"}));
  // Read as list.txt always is: not the list's own file.
  EXPECT_TRUE(window_->document().file_name().empty());

  dialogs_.ExpectOpen();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  dialogs_.ExpectSave();
  FindWidget<QAction>(*window_, "SaveAs1")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.file_dialogs.size(), 2u);
  // The installed program starts in the home folder, without a final slash; the build tree starts
  // in the program's folder, with one.
  const QString first_folder = Q(GetParam().installed ? HomeDir() : program + "/");
  EXPECT_EQ(dialogs_.file_dialogs[0].initial_folder, first_folder);
  EXPECT_EQ(dialogs_.file_dialogs[1].initial_folder, first_folder);
}

TEST_P(FoldersTest, OpenStartsInTheCurrentListsFolderOnceInstalled) {
  const std::string program = ProgramDir();
  ASSERT_TRUE(QDir(dir_.path()).mkpath("lists/deep"));
  WriteBytes(PathIn("lists/deep/mine.txt"), Sjis("りす\r\n"));
  MainWindowSetup setup;
  setup.app_dir = program;
  Show(std::move(setup));
  dialogs_.ExpectOpen(Q(PathIn("lists/deep/mine.txt")));
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  ASSERT_EQ(window_->document().file_name(), PathIn("lists/deep/mine.txt"));
  dialogs_.ExpectOpen();
  FindWidget<QAction>(*window_, "N5")->trigger();
  AwaitFileWork();
  ASSERT_EQ(dialogs_.file_dialogs.size(), 2u);
  // A build tree keeps its dialogs where they always started.
  EXPECT_EQ(dialogs_.file_dialogs[1].initial_folder,
            Q(GetParam().installed ? PathIn("lists/deep") : program + "/"));
}

TEST_P(FoldersTest, TheDataFolderIsMadeOnlyForAnInstalledProgram) {
  const std::string program = ProgramDir();
  // Without this the test could pass on a folder that was there before the window started.
  ASSERT_FALSE(QFileInfo::exists(Q(DataDir())));
  MainWindowSetup setup;
  setup.app_dir = program;
  Show(std::move(setup));
  // Compares both ways: the folder must appear for the install and must not appear for the build
  // tree.
  EXPECT_EQ(QFileInfo(Q(DataDir())).isDir(), GetParam().installed);
  EXPECT_TRUE(Items().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, FoldersTest,
                         ::testing::Values(FolderCase{"BuildTree", false}, FolderCase{"Installed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFoldersTest, AFolderNobodyMayWriteIsAnInstall) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(RunsInstalled(dir.path()));
  ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
  // The answer is taken while the folder is read-only, and the permissions are put back at once,
  // so the skip below cannot leave it locked.
  const bool still_writable = QFileInfo(dir.path()).isWritable();
  chmod(dir.path().toLocal8Bit().constData(), 0755);
  // Root writes everywhere: there only the install's layout tells.
  if (still_writable) GTEST_SKIP() << "a read-only folder is writable to this user (root)";
  ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
  EXPECT_TRUE(RunsInstalled(dir.path()));
  chmod(dir.path().toLocal8Bit().constData(), 0755);
}

TEST(ProgramFoldersTest, TheInstallsLayoutIsAnInstallAndItsSamplesLieUnderShare) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("usr/bin"));
  const QString bin = dir.path() + "/usr/bin";
  EXPECT_FALSE(RunsInstalled(bin));
  // Run from a build tree, the samples come from the source it was built from.
  EXPECT_TRUE(QFileInfo::exists(DefaultSamplesFolder(bin) + "/hiragana-100.txt")) << DefaultSamplesFolder(bin).toStdString();
  // This folder alone turns the same bin path from a build tree into an install.
  ASSERT_TRUE(QDir(dir.path()).mkpath("usr/share/kototsuna"));
  EXPECT_TRUE(RunsInstalled(bin));
  // A trailing slash must not change where the sibling share folder is looked for.
  EXPECT_TRUE(RunsInstalled(bin + "/"));
  // No samples folder was made, so the path follows from the layout alone, and it comes back
  // without a ".." part.
  EXPECT_EQ(DefaultSamplesFolder(bin), dir.path() + "/usr/share/kototsuna/samples");
}

struct DataFolderCase {
  const char* name;
  const char* xdg_data_home;  // null: not set
  const char* expected;       // "~" stands for HOME
};

std::ostream& operator<<(std::ostream& os, const DataFolderCase& c) { return os << c.name; }

class DataFolderTest : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolderTest, FollowsXdgDataHomeWithTheHomeAsFallback) {
  const ScopedEnv home("HOME", "/home/tester");
  const ScopedEnv data("XDG_DATA_HOME",
                       GetParam().xdg_data_home ? QByteArray(GetParam().xdg_data_home) : QByteArray());
  QString expected = QString::fromUtf8(GetParam().expected);
  expected.replace("~", "/home/tester");
  EXPECT_EQ(DefaultDataFolder(), expected);
}

// "/srv/data/" gives /srv/data/kototsuna with a single slash between the parts. "data" is
// relative, so the result falls back to the home: /home/tester/.local/share/kototsuna.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderTest,
    ::testing::Values(DataFolderCase{"Unset", nullptr, "~/.local/share/kototsuna"},
                      DataFolderCase{"Empty", "", "~/.local/share/kototsuna"},
                      DataFolderCase{"Absolute", "/srv/data", "/srv/data/kototsuna"},
                      DataFolderCase{"TrailingSlash", "/srv/data/", "/srv/data/kototsuna"},
                      // The XDG rules: a relative path is ignored.
                      DataFolderCase{"Relative", "data", "~/.local/share/kototsuna"}),
    [](const auto& info) { return std::string(info.param.name); });

class SamplesTest : public WindowTest {
 protected:
  // Null when the window has no such menu; Captions and Item need the menu to exist.
  QMenu* Samples() const { return window_->findChild<QMenu*>("Samples1"); }
  QStringList Captions() const {
    QStringList captions;
    for (const QAction* item : Samples()->actions()) captions << item->text();
    return captions;
  }
  QAction* Item(const QString& caption) const {
    for (QAction* item : Samples()->actions()) {
      // Compares the caption as the menu holds it, where a & in the file name is doubled.
      if (item->text() == caption) return item;
    }
    ADD_FAILURE() << "no sample item " << caption.toStdString();
    return nullptr;
  }
};

TEST_F(SamplesTest, TheBuildTreeOffersTheSourcesSamplesWhichReadAsTheirWords) {
  Show();
  ASSERT_NE(Samples(), nullptr);
  EXPECT_EQ(Samples(), FindWidget<QMenu>(*window_, "Samples1"));
  EXPECT_TRUE(Samples()->isEnabled());
  EXPECT_EQ(Captions(), QStringList({"hiragana-100.txt", "hiragana-1000.txt", "katakana-300.txt"}));
  struct Expected {
    const char* caption;
    std::size_t words;
  };
  for (const Expected& sample : {Expected{"hiragana-100.txt", 100}, Expected{"hiragana-1000.txt", 1000},
                                 Expected{"katakana-300.txt", 300}}) {
    QAction* item = Item(sample.caption);
    ASSERT_NE(item, nullptr);
    item->trigger();
    AwaitFileWork();
    EXPECT_EQ(Items().size(), sample.words) << sample.caption;
    EXPECT_EQ(Count(), QString::number(sample.words)) << sample.caption;
    // Read as list.txt is: a save never writes over the sample.
    EXPECT_TRUE(window_->document().file_name().empty()) << sample.caption;
    // Unmarked after each sample, which is also why the next one in the loop loads without a
    // prompt.
    EXPECT_FALSE(window_->document().modified()) << sample.caption;
  }
}

struct PromptCase {
  const char* name;
  SaveAnswer answer;
  bool replaced;
};

std::ostream& operator<<(std::ostream& os, const PromptCase& c) { return os << c.name; }

class SamplesPromptTest : public SamplesTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SamplesPromptTest, UnsavedWordsAreAskedAboutFirst) {
  QDir(dir_.path()).mkdir("samples");
  WriteBytes(PathIn("samples/one.txt"), Sjis("かめ\r\nめだか\r\n"));
  MainWindowSetup setup;
  setup.samples_dir = PathIn("samples");
  Show(std::move(setup));
  Add("りす");
  dialogs_.ExpectPrompt(GetParam().answer);
  // The typed word belongs to no file, so Yes has to ask for a name.
  if (GetParam().answer == SaveAnswer::kYes) dialogs_.ExpectSave(Q(PathIn("kept.txt")));
  Item("one.txt")->trigger();
  AwaitFileWork();
  EXPECT_EQ(dialogs_.prompts, 1);
  EXPECT_EQ(Items(), GetParam().replaced ? SjisLines({"かめ", "めだか"}) : SjisLines({"りす"}));
  if (GetParam().answer == SaveAnswer::kYes) {
    // Shows that the save ran before the sample replaced the list; the other order would have
    // written かめ and めだか.
    EXPECT_EQ(ReadBytes(PathIn("kept.txt")), Sjis("りす\r\n"));
  }
  // The sample itself is never touched.
  EXPECT_EQ(ReadBytes(PathIn("samples/one.txt")), Sjis("かめ\r\nめだか\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Answers, SamplesPromptTest,
                         ::testing::Values(PromptCase{"Cancel", SaveAnswer::kCancel, false},
                                           PromptCase{"No", SaveAnswer::kNo, true},
                                           PromptCase{"Yes", SaveAnswer::kYes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SamplesTest, OnlyTextFilesAreOfferedAndAnEmptyFolderDisablesTheMenu) {
  // A folder whose name ends in .txt: it must stay out of the menu although the ending fits.
  QDir(dir_.path()).mkpath("samples/sub.txt");
  WriteBytes(PathIn("samples/b.txt"), Sjis("りす\r\n"));
  WriteBytes(PathIn("samples/a&b.txt"), Sjis("りす\r\n"));
  WriteBytes(PathIn("samples/notes.md"), "notes");
  MainWindowSetup setup;
  setup.samples_dir = PathIn("samples");
  Show(std::move(setup));
  // Sorted by name. The doubled & makes the menu show one plain & instead of underlining the next
  // letter as a shortcut.
  EXPECT_EQ(Captions(), QStringList({"a&&b.txt", "b.txt"}));
  EXPECT_TRUE(Samples()->isEnabled());
  // The first window goes before the second Show, as the fixture holds one window at a time.
  window_.reset();

  QDir(dir_.path()).mkdir("empty");
  MainWindowSetup empty;
  empty.samples_dir = PathIn("empty");
  Show(std::move(empty));
  EXPECT_TRUE(Captions().isEmpty());
  EXPECT_FALSE(Samples()->isEnabled());
}

struct HintCase {
  const char* name;
  bool list_txt;  // a list.txt to read at start
  bool samples;   // a samples folder with a list in it
  bool hint;
};

std::ostream& operator<<(std::ostream& os, const HintCase& c) { return os << c.name; }

class StartHintTest : public WindowTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(StartHintTest, AStartWithoutAListPointsToTheSamples) {
  QDir(dir_.path()).mkdir("samples");
  if (GetParam().samples) WriteBytes(PathIn("samples/one.txt"), Sjis("りす\r\n"));
  if (GetParam().list_txt) WriteBytes(PathIn("list.txt"), Sjis("りす\r\nすずめ\r\n"));
  MainWindowSetup setup;
  setup.samples_dir = PathIn("samples");
  Show(std::move(setup));
  const QString status = FindWidget<QStatusBar>(*window_, "StatusBar1")->currentMessage();
  // Comparing truth values checks both directions: the hint has to be there when expected and
  // absent otherwise.
  EXPECT_EQ(status == QString::fromUtf8(kNoListHint), GetParam().hint) << status.toStdString();
  EXPECT_EQ(status.contains("サンプルを開く"), GetParam().hint) << status.toStdString();
}

// ListTxt has samples as well, so it shows that a list read at the start is enough to hold the
// hint back. NoListNoSamples has the folder but no file in it, and then there is nothing to point
// to.
INSTANTIATE_TEST_SUITE_P(Starts, StartHintTest,
                         ::testing::Values(HintCase{"NoListWithSamples", false, true, true},
                                           HintCase{"NoListNoSamples", false, false, false},
                                           HintCase{"ListTxt", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::testing
