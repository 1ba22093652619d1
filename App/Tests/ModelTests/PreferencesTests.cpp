// The preferences of the application model on both stores: the INI file of a temporary
// configuration folder and the store in memory.

#include "Model/AppModel.h"
#include "Model/IniPreferences.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace brevanto {
namespace {

using test::AppModelFixture;

// One kind of store that the parameterized tests run on. The name becomes part of the test's name,
// so it must keep to letters, digits and underscores; make receives the test's own folder, which
// only the INI store uses.
struct StoreKind {
    const char* name;
    std::function<std::shared_ptr<Preferences>(const test::TempTree&)> make;
};

const StoreKind stores[] = {
    {"ini",
     [](const test::TempTree& tree) {
         // The second argument is the suite; without one the store uses the default file in the
         // given configuration folder.
         return std::make_shared<IniPreferences>(
             IniPreferences::fileFor(RawPath(tree.path("config")), std::nullopt));
     }},
    {"memory", [](const test::TempTree&) { return std::make_shared<MemoryPreferences>(); }},
};

// Runs its tests once on each entry of stores. The store outlives the models made on it, so a
// second call of model() plays a restart of the application: what the new model knows of earlier
// changes can only come from the store.
class PreferencesOnStore : public testing::TestWithParam<StoreKind> {
protected:
    // Must stay above store: members are initialized in the order of declaration, and make reads
    // the tree. The reverse order of destruction also lets go of the store before its folder.
    test::TempTree tree;
    std::shared_ptr<Preferences> store = GetParam().make(tree);

    // Builds a fixture of its own for each call, so that two models of one test have nothing of
    // the fixture in common but the store.
    std::unique_ptr<AppModel> model() {
        AppModelFixture fixture;
        fixture.preferences = store;
        return fixture.make();
    }
};

// Names the runs by store, as in Stores/PreferencesOnStore.SettersWriteTheirKeys/ini, where gtest
// would otherwise append the index 0 or 1.
INSTANTIATE_TEST_SUITE_P(Stores, PreferencesOnStore, testing::ValuesIn(stores),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PreferencesOnStore, StoredValuesAndWhatBadOnesGive) {
    struct Case {
        const char* key;
        QVariant stored;
        ByteUnitStyle unitStyle;
        bool showHidden;
    };
    // A value counts only with the right type and spelling: "Binary" with a capital, the word as a
    // byte array, and the text "0" for a boolean all give the default, which is decimal units and
    // hidden items shown. The first row stores nothing at all.
    const Case cases[] = {
        {"", {}, ByteUnitStyle::decimal, true},
        {"UnitStyle", QStringLiteral("binary"), ByteUnitStyle::binary, true},
        {"UnitStyle", QStringLiteral("Binary"), ByteUnitStyle::decimal, true},
        {"UnitStyle", QByteArray("binary"), ByteUnitStyle::decimal, true},
        {"ShowHiddenItems", false, ByteUnitStyle::decimal, false},
        {"ShowHiddenItems", QStringLiteral("maybe"), ByteUnitStyle::decimal, true},
        {"ShowHiddenItems", QStringLiteral("0"), ByteUnitStyle::decimal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.toString().toStdString());
        // The store is shared by the rows, so both keys are cleared first; otherwise the "binary"
        // of the second row could still be there for the ShowHiddenItems rows.
        store->remove(QStringLiteral("UnitStyle"));
        store->remove(QStringLiteral("ShowHiddenItems"));
        if (c.stored.isValid())
            store->setValue(QString::fromLatin1(c.key), c.stored);
        auto app = model();
        EXPECT_EQ(app->unitStyle(), c.unitStyle);
        EXPECT_EQ(app->showHiddenByDefault(), c.showHidden);
        // Reading writes nothing back.
        if (c.stored.isValid()) {
            // Compared as text, since a store may hand a value back in another type, such as the
            // text "false" for the boolean. The bad values must survive too: falling back to a
            // default does not correct the store.
            EXPECT_EQ(store->value(QString::fromLatin1(c.key)).toString(), c.stored.toString());
        }
    }
}

TEST_P(PreferencesOnStore, SettersWriteTheirKeys) {
    auto app = model();
    app->setUnitStyle(ByteUnitStyle::binary);
    app->setShowHiddenByDefault(false);
    EXPECT_EQ(store->text(QStringLiteral("UnitStyle")), QStringLiteral("binary"));
    EXPECT_EQ(store->boolean(QStringLiteral("ShowHiddenItems")), false);
    // The explorer keeps the setting the model gave it at start.
    EXPECT_TRUE(app->explorer().includeHidden());
    // A new model reads the store afresh, and its explorer starts from the stored false, unlike
    // the explorer of the running model above.
    auto again = model();
    EXPECT_EQ(again->unitStyle(), ByteUnitStyle::binary);
    EXPECT_FALSE(again->showHiddenByDefault());
    EXPECT_FALSE(again->explorer().includeHidden());
}

TEST_P(PreferencesOnStore, ExclusionsThatCannotBeReadAreKeptAsideAndTheUserIsTold) {
    // Three ways to be unreadable: JSON of the wrong shape, bytes that are no JSON, and a text
    // where bytes are expected.
    const QVariant bad[] = {QByteArray("{\"items\": 3}"), QByteArray("not json"), QStringLiteral("a text")};
    for (const QVariant& stored : bad) {
        SCOPED_TRACE(stored.toString().toStdString());
        // Without this the copy from the previous round would still be there, and the check below
        // could not tell whether this round made one.
        store->remove(QStringLiteral("ExclusionsBackup"));
        store->setValue(QStringLiteral("Exclusions"), stored);
        auto app = model();
        EXPECT_TRUE(app->exclusions().items().empty());
        EXPECT_EQ(
            app->noticeMessage(),
            QStringLiteral("The saved exclusions could not be read; none are applied. A copy is kept."));
        // Compared as variants and not as text, so the copy has to keep the stored type as well as
        // the content.
        EXPECT_EQ(store->value(QStringLiteral("ExclusionsBackup")), stored);
        // The stored list itself stays until the list is changed.
        EXPECT_EQ(store->value(QStringLiteral("Exclusions")), stored);

        // The first change replaces the unreadable list with a good one. The next model then reads
        // one item and has nothing to tell the user, while the copy set aside stays as it was.
        app->exclude(RawPath("/home/tester/Movies"));
        auto reread = model();
        ASSERT_EQ(reread->exclusions().items().size(), 1u);
        EXPECT_EQ(reread->exclusions().items()[0].path, RawPath("/home/tester/Movies"));
        EXPECT_FALSE(reread->noticeMessage().has_value());
        EXPECT_EQ(store->value(QStringLiteral("ExclusionsBackup")), stored);
    }
}

TEST_P(PreferencesOnStore, ResetLeavesTheDefaultsAndNoListsBehind) {
    // Set to show the limit of the reset: that the user has been through the onboarding is no
    // preference and must still be stored afterwards.
    store->setValue(QStringLiteral("OnboardingCompleted"), true);
    auto app = model();
    app->setUnitStyle(ByteUnitStyle::binary);
    app->setShowHiddenByDefault(false);
    app->exclude(RawPath("/home/tester/Movies"));
    // Written straight to the store, so that the key is there to be removed whatever the setter
    // below stores. 47 and 116 are the bytes of "/t", the same target the model is given.
    store->setValue(QStringLiteral("FolderTargets"), QByteArray("[[47,116]]"));
    app->setFolderTargets({RawPath("/t")});

    app->resetPreferences();
    // The two simple settings are written back with their default values, whereas the keys of the
    // two lists are removed. The model's own values must follow at once, without a new model.
    EXPECT_EQ(store->text(QStringLiteral("UnitStyle")), QStringLiteral("decimal"));
    EXPECT_EQ(store->boolean(QStringLiteral("ShowHiddenItems")), true);
    EXPECT_FALSE(store->contains(QStringLiteral("Exclusions")));
    EXPECT_FALSE(store->contains(QStringLiteral("FolderTargets")));
    EXPECT_TRUE(store->contains(QStringLiteral("OnboardingCompleted")));
    EXPECT_EQ(app->unitStyle(), ByteUnitStyle::decimal);
    EXPECT_TRUE(app->showHiddenByDefault());
    EXPECT_TRUE(app->exclusions().items().empty());
    EXPECT_TRUE(app->folderTargets().empty());
}

TEST_P(PreferencesOnStore, FolderTargetsKeepTheirBytes) {
    // A path is stored as a list of byte values, because it need not be valid UTF-8: 47, 97 is
    // "/a", and 47, 255, 1 holds a byte that no UTF-8 text contains.
    store->setValue(QStringLiteral("FolderTargets"), QByteArray("[[47,97],[47,255,1]]"));
    auto app = model();
    EXPECT_EQ(app->folderTargets(), (std::vector<RawPath>{RawPath("/a"), RawPath(std::string("/\xff\x01"))}));
    // 256 does not fit in a byte. The entry is not cut down to one; the model starts with no
    // targets.
    store->setValue(QStringLiteral("FolderTargets"), QByteArray("[[47,256]]"));
    EXPECT_TRUE(model()->folderTargets().empty());
}

TEST_P(PreferencesOnStore, OnboardingShowsUntilCompletedOrSkipped) {
    struct Case {
        std::optional<bool> completed;
        std::optional<bool> storedSkip;
        std::vector<std::string> arguments;
        bool shows;
    };
    // Either a stored completion or a skip in force hides the onboarding. The argument replaces
    // only the stored skip: "false" beats a stored true and shows it, but "NO" after a completion
    // does not bring it back.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}, true},
        {true, std::nullopt, {}, false},
        {true, std::nullopt, {"-BrevantoSkipOnboarding", "NO"}, false},
        {false, std::nullopt, {"-BrevantoSkipOnboarding", "YES"}, false},
        {std::nullopt, true, {}, false},
        // The command line comes before the store.
        {std::nullopt, true, {"-BrevantoSkipOnboarding", "false"}, true},
        {std::nullopt, false, {"-BrevantoSkipOnboarding", "1"}, false},
    };
    for (const Case& c : cases) {
        // An empty optional in the table means that the key is absent, which is not the same as
        // false, so the values of the previous row must go.
        store->remove(QStringLiteral("OnboardingCompleted"));
        store->remove(QStringLiteral("BrevantoSkipOnboarding"));
        if (c.completed)
            store->setValue(QStringLiteral("OnboardingCompleted"), *c.completed);
        if (c.storedSkip)
            store->setValue(QStringLiteral("BrevantoSkipOnboarding"), *c.storedSkip);
        AppModelFixture fixture;
        fixture.preferences = store;
        fixture.arguments = c.arguments;
        EXPECT_EQ(fixture.make()->showOnboarding(), c.shows);
    }
}

// Gives the permission bits without the file type. lstat looks at the entry itself, so a symbolic
// link would not pass for its target. If the path is missing the test fails and the result is 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(IniPreferences, ASuiteWritesOnlyItsOwnFilePrivately) {
    // Under this mask a plain create would typically give 0755 folders and 0644 files, so the 0700
    // and 0600 below show that the store narrows the modes itself.
    test::ScopedUmask umask(022);
    struct Case {
        const char* suite;
        const char* file;
    };
    // A suite that is empty, a dot name or contains a slash falls back to the default file, so it
    // cannot lead out of the folder. "..s" only begins with dots and is an ordinary file name.
    const Case cases[] = {
        {"s", "s.ini"},         {"../s", "Brevanto.ini"}, {"a/b", "Brevanto.ini"}, {".", "Brevanto.ini"},
        {"..", "Brevanto.ini"}, {"", "Brevanto.ini"},     {"..s", "..s.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suite);
        test::TempTree cleanFolder; // keeps each case's files apart
        // The folder is named but not created, so the store has to make it, and the test can see
        // when it does.
        test::ScopedEnvironment caseConfig("XDG_CONFIG_HOME", cleanFolder.path("config"));
        auto store =
            AppModel::openPreferences(LaunchKeys::fromArguments({"-BrevantoDefaultsSuite", c.suite}));
        // Reading creates nothing.
        EXPECT_FALSE(store->contains(QStringLiteral("UnitStyle")));
        struct stat st {};
        // Even the configuration folder must be absent after opening the store and asking it for a
        // key; the first write creates it.
        EXPECT_NE(::lstat(cleanFolder.path("config").c_str(), &st), 0);

        store->setValue(QStringLiteral("UnitStyle"), QStringLiteral("binary"));
        std::string folder = cleanFolder.path("config/Brevanto");
        std::string file = folder + "/" + c.file;
        EXPECT_EQ(modeOf(cleanFolder.path("config")), 0700u);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(file), 0600u);
        // A usable suite must leave the default file untouched. The rows that fall back have just
        // written that file, so they are left out.
        if (std::string(c.file) != "Brevanto.ini") {
            EXPECT_NE(::lstat((folder + "/Brevanto.ini").c_str(), &st), 0);
        }
        // A second store on the same file finds the value while the first is still open, so the
        // write has reached the disk and does not wait for the store to close.
        EXPECT_EQ(IniPreferences(RawPath(file)).text(QStringLiteral("UnitStyle")), QStringLiteral("binary"));
    }
}

TEST(IniPreferences, SuiteNamesThatCannotBeFileNames) {
    EXPECT_TRUE(IniPreferences::isUsableSuiteName("s"));
    EXPECT_TRUE(IniPreferences::isUsableSuiteName(".hidden"));
    // The length 3 keeps the zero byte and the "b" in the string; without it the string would end
    // after "a" and be a usable name.
    EXPECT_FALSE(IniPreferences::isUsableSuiteName(std::string("a\0b", 3)));
    EXPECT_FALSE(IniPreferences::isUsableSuiteName("/"));
}

TEST(IniPreferences, WithoutAConfigurationFolderThePreferencesLiveInMemory) {
    // The XDG rules have relative paths ignored, and a relative HOME gives no folder to fall back
    // on, so both variables are needed to leave the store without a place.
    test::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
    test::ScopedEnvironment home("HOME", "relative-home");
    auto store = AppModel::openPreferences(LaunchKeys());
    EXPECT_NE(dynamic_cast<MemoryPreferences*>(store.get()), nullptr);
}

} // namespace
} // namespace brevanto
