/*
 * Pins down how a desktop entry goes from text to the program it starts. Text is parsed into
 * groups of keys, values are looked up with their escapes resolved, a command line is split into
 * words, and those words are reduced to the program behind wrappers, shells and launchers. The
 * tests follow that path in order, so a failure in an early one often explains failures in later
 * ones. Larger rule sets are tables of input and expected result, with std::nullopt standing for
 * "no answer". Apart from the test that reads files from a temporary tree, the input is text or
 * words in memory.
 */
#include "AppInventory/DesktopEntry.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace brevanto;

namespace {

// A raw literal, so the backslashes reach the parser exactly as a file would hold them. The
// repeated Exec key, the second "[Desktop Entry]" group and the value "maybe" are deliberate, as
// the expectations below depend on them.
const std::string_view editor = R"(# written by hand
[Desktop Entry]
Type=Application
Name=Editor
Name[de]=Bearbeiter
Name[de_AT]=Editor (AT)
Name[sr@latin]=Uređivač
Comment = Edits\stext\nwell\\really \q
Keywords=text;edit\;ing;
Terminal=false
Hidden=1
NoDisplay=maybe
Exec=editor %F
Exec=/usr/bin/editor --new %U

[Desktop Action New]
Name=New Window

[Desktop Entry]
Icon=editor
)";

} // namespace

TEST(DesktopEntry, ValuesOfAParsedFile) {
    std::optional<DesktopEntry> entry = DesktopEntry::parse(editor);
    ASSERT_TRUE(entry);
    // A repeated header keeps a group of its own: the text has two headers of one name and one
    // other, which makes 3, although lookups by name search both.
    EXPECT_EQ(entry->groups().size(), 3u);
    EXPECT_TRUE(entry->hasGroup("Desktop Action New"));
    EXPECT_FALSE(entry->hasGroup("Desktop"));

    // Without a group argument the lookup goes to "Desktop Entry"; the action's Name is found only
    // when its group is named.
    EXPECT_EQ(entry->string("Type"), "Application");
    EXPECT_EQ(entry->string("Name", "Desktop Action New"), "New Window");
    EXPECT_EQ(entry->string("Missing"), std::nullopt);
    // Spaces around "=" are no part of key or value; the escapes of the string type.
    EXPECT_EQ(entry->rawValue("Comment"), R"(Edits\stext\nwell\\really \q)");
    EXPECT_EQ(entry->string("Comment"), "Edits text\nwell\\really \\q");
    // The later of two values counts, also across two groups of one name.
    EXPECT_EQ(entry->string("Exec"), "/usr/bin/editor --new %U");
    // Icon stands only in the second "[Desktop Entry]" group, after the action's group, so this
    // fails if a lookup stops at the first group of that name.
    EXPECT_EQ(entry->string("Icon"), "editor");
    // An escaped semicolon belongs to the item, and the final semicolon ends the last item instead
    // of adding an empty third one.
    EXPECT_EQ(entry->strings("Keywords"), (std::vector<std::string>{"text", "edit;ing"}));
    EXPECT_EQ(entry->strings("Terminal"), (std::vector<std::string>{"false"}));
    EXPECT_TRUE(entry->strings("Missing").empty());

    EXPECT_EQ(entry->boolean("Terminal"), false);
    // "1" counts as true beside the word forms. A value that is neither true nor false, such as
    // "maybe", gives nullopt just as a missing key does, so a caller cannot tell the two apart
    // from this result.
    EXPECT_EQ(entry->boolean("Hidden"), true);
    EXPECT_EQ(entry->boolean("NoDisplay"), std::nullopt);
    EXPECT_EQ(entry->boolean("Missing"), std::nullopt);
}

TEST(DesktopEntry, LocalisedNames) {
    const DesktopEntry entry = *DesktopEntry::parse(editor);
    // Locales are tried in the order given, each from its most specific form to the bare language.
    // For "de_AT.UTF-8@euro" the encoding is dropped, no name has the modifier, and Name[de_AT] is
    // taken; "de_DE.UTF-8" falls back to Name[de]. A modifier is never added: "sr_RS@latin"
    // reaches Name[sr@latin], but plain "sr_RS" gets the unlocalised name.
    const struct {
        std::vector<std::string> locales;
        const char* name;
    } cases[] = {
        {{}, "Editor"},
        {{"C"}, "Editor"},
        {{"POSIX"}, "Editor"},
        {{"de_DE.UTF-8"}, "Bearbeiter"},
        {{"de_AT.UTF-8@euro"}, "Editor (AT)"},
        {{"de_AT"}, "Editor (AT)"},
        {{"de"}, "Bearbeiter"},
        {{"sr_RS@latin"}, "Uređivač"},
        {{"sr_RS"}, "Editor"},
        {{"fr_FR.UTF-8"}, "Editor"},
        {{"fr_FR", "de"}, "Bearbeiter"}, // the first language that has a name
    };
    // The message shows the first locale only, and the check for an empty list is needed because
    // the first row has no element 0.
    for (const auto& c : cases)
        EXPECT_EQ(entry.localeString("Name", c.locales), c.name) << (c.locales.empty() ? "" : c.locales[0]);
}

TEST(DesktopEntry, FilesDesktopsRefuse) {
    // One malformed line refuses the whole text, even when a good group follows, as in the key
    // before any group. Text without any group still parses, so success does not mean that there
    // is a "Desktop Entry" group.
    const struct {
        const char* name;
        std::string_view text;
        bool parses;
    } cases[] = {
        {"empty", "", true},
        {"comments only", "# a\n\n   # b\n", true},
        {"key before any group", "Name=x\n[Desktop Entry]\n", false},
        {"line without =", "[Desktop Entry]\nName\n", false},
        {"empty key", "[Desktop Entry]\n=x\n", false},
        {"header not closed", "[Desktop Entry\nName=x\n", false},
        {"empty header", "[]\n", false},
        {"bracket in a header", "[A]B]\n", false},
        {"locale not closed", "[Desktop Entry]\nName[de=x\n", false},
        {"empty locale", "[Desktop Entry]\nName[]=x\n", false},
        {"carriage returns", "[Desktop Entry]\r\nName=x\r\n", true},
        {"value with =", "[Desktop Entry]\nExec=env A=b tool\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::parse(c.text).has_value(), c.parses) << c.name;
    // Parsing alone would not show whether the carriage return stayed at the end of the value as
    // "x\r".
    EXPECT_EQ(DesktopEntry::parse("[Desktop Entry]\r\nName=x\r\n")->string("Name"), "x");
    // The line is split at its first "=", so later ones stay in the value.
    EXPECT_EQ(DesktopEntry::parse("[Desktop Entry]\nExec=env A=b tool\n")->string("Exec"), "env A=b tool");
}

TEST(DesktopEntry, ReadsFilesWithinTheLimitWithoutFollowingLinks) {
    test::TempTree tree;
    tree.writeFile("a.desktop", "[Desktop Entry]\nName=A\n");
    tree.writeFile("bad.desktop", "Name=A\n");
    // The link points to a well-formed entry, so the failure expected for it below can only come
    // from its being a link.
    tree.makeSymlink("link.desktop", "a.desktop");

    std::expected<DesktopEntry, FileProbe::ReadFailure> read =
        DesktopEntry::read(RawPath(tree.path("a.desktop")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string("Name"), "A");
    // The failure carries the size of the file, not the limit of 5: the header line has 16 bytes
    // with its line break and "Name=A" has 7, together 23.
    EXPECT_EQ(DesktopEntry::read(RawPath(tree.path("a.desktop")), 5).error(),
              FileProbe::ReadFailure::tooLarge(23));
    // The file can be read but not parsed, since its key comes before any group; that is reported
    // as EINVAL.
    EXPECT_EQ(DesktopEntry::read(RawPath(tree.path("bad.desktop"))).error(),
              FileProbe::ReadFailure::unreadable(EINVAL));
    EXPECT_EQ(DesktopEntry::read(RawPath(tree.path("none.desktop"))).error(),
              FileProbe::ReadFailure::missing());
    // ELOOP is also what POSIX open gives for a link under O_NOFOLLOW, and it sets this case apart
    // from a missing file.
    EXPECT_EQ(DesktopEntry::read(RawPath(tree.path("link.desktop"))).error(),
              FileProbe::ReadFailure::unreadable(ELOOP));
}

TEST(DesktopEntry, ExecArguments) {
    using Words = std::vector<std::string>;
    // Field codes such as %F are removed, and a word that held nothing else vanishes, even in
    // quotes; an explicit "" stays as an empty word. Inside a word only the code goes, so "--x=%f"
    // leaves "--x=". "%%" gives one percent sign, and a lone one at the end is kept. Double quotes
    // resolve backslashes before a quote, a dollar sign and a backslash, whereas single quotes
    // keep their content as it is.
    const struct {
        std::string_view exec;
        // nullopt means a quote that is never closed; an empty command line is valid and gives an
        // empty list.
        std::optional<Words> words;
    } cases[] = {
        {"vim %F", Words{"vim"}},
        {"  gimp-2.10\t%U  ", Words{"gimp-2.10"}},
        {"/opt/My\\ App/run --x=%f", Words{"/opt/My App/run", "--x="}},
        {R"("/opt/My App/run" "a \"quoted\" \$word \\ back" 'single $x \n')",
         Words{"/opt/My App/run", R"(a "quoted" $word \ back)", R"(single $x \n)"}},
        {"tool 100%% %i %c %k", Words{"tool", "100%"}},
        {"tool \"\" %u", Words{"tool", ""}},
        {"tool \"%f\" 5%", Words{"tool", "5%"}},
        {"tool --name=%c%%", Words{"tool", "--name=%"}},
        {"", Words{}},
        {"tool \"open", std::nullopt},
        {"tool 'open", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::execArguments(c.exec), c.words) << c.exec;
}

TEST(DesktopEntry, TheProgramAnEntryRuns) {
    using Words = std::vector<std::string>;
    using Command = DesktopEntry::Command;
    using Via = Command::Via;
    auto run = [](std::string program) { return Command{std::move(program), Via::direct, {}}; };
    // Wrappers are peeled off one after another, which requires knowing which of their options
    // take an operand. In "timeout -k 5s --signal=TERM --preserve-status 1m tool", 5s belongs to
    // -k and 1m is the duration, so tool is the program. Taking 5s for the duration would yield 1m
    // instead.
    const struct {
        // The string after a shell's -c is split and resolved again by the same rules, so nested
        // shells, openers and a leading exec work inside it. Strings that chain commands or only
        // change directory give nothing. Without -c, an interpreter stands for the absolute path
        // among its arguments.
        Words words;
        // The last member holds the launcher as it was written, "/usr/bin/gio" for example, and is
        // empty for a program that is run directly.
        std::optional<Command> command;
    } cases[] = {
        {{"vim"}, run("vim")},
        {{"/usr/bin/gimp", "--new"}, run("/usr/bin/gimp")},
        {{"env", "GDK_BACKEND=x11", "-u", "FOO=1", "code"}, run("code")},
        {{"/usr/bin/env", "LANG=C", "/opt/tool/bin/tool"}, run("/opt/tool/bin/tool")},
        {{"env", "-u", "DISPLAY", "-C", "/opt", "tool"}, run("tool")},
        {{"A=1", "B=2", "tool"}, run("tool")},
        {{"env"}, std::nullopt},
        {{"sh", "-c", "cd /opt/game && ./start"}, std::nullopt}, // no absolute argument
        {{"sh", "/opt/game/start.sh"}, run("/opt/game/start.sh")},
        {{"/bin/bash", "-l", "/home/ann/run.sh"}, run("/home/ann/run.sh")},
        {{"python3.11", "-m", "idlelib"}, std::nullopt},
        {{"python3", "/usr/share/tool/tool.py"}, run("/usr/share/tool/tool.py")},
        {{"java", "-jar", "/opt/ide/ide.jar"}, run("/opt/ide/ide.jar")},
        {{"node", "/opt/app/main.js"}, run("/opt/app/main.js")},
        {{"perl", "-w", "/usr/bin/cloc"}, run("/usr/bin/cloc")},
        {{"python", "/opt/x.py"}, run("/opt/x.py")},
        {{"pythonista", "/opt/x.py"}, run("pythonista")}, // not an interpreter
        // Launchers: what they are given, for discovery to tell a program from a document;
        // none (the entry itself) for what is no file.
        {{"gio", "open", "/opt/docs/manual.pdf"}, Command{"/opt/docs/manual.pdf", Via::opener, "gio"}},
        {{"/usr/bin/gio", "launch", "/usr/share/applications/other.desktop"},
         Command{"/usr/share/applications/other.desktop", Via::entry, "/usr/bin/gio"}},
        {{"gio", "open", "https://example.org/chat"}, std::nullopt},
        {{"gio", "open"}, std::nullopt},
        {{"gio", "info", "/x"}, std::nullopt},
        {{"xdg-open", "file:///home/ann/My%20Notes.md"},
         Command{"/home/ann/My Notes.md", Via::opener, "xdg-open"}},
        {{"xdg-open", "https://example.org"}, std::nullopt},
        {{"kde-open5", "/srv/share"}, Command{"/srv/share", Via::opener, "kde-open5"}},
        {{"flatpak", "run", "org.gnome.Maps"}, run("flatpak")}, // the application: flatpakApplication
        {{"sh", "-c", "exec /opt/tool/tool --quiet"}, run("/opt/tool/tool")},
        {{"bash", "-lc", "\"/opt/My Tool/run\" %U"}, run("/opt/My Tool/run")},
        {{"sh", "-c", "tool; other"}, std::nullopt},
        {{"sh", "-c", "cd /opt"}, std::nullopt},
        {{"sh", "-c", "sh -c 'sh -c \"/opt/deep\"'"}, run("/opt/deep")},
        {{"sh", "-c", "xdg-open /home/ann/a.pdf"}, Command{"/home/ann/a.pdf", Via::opener, "xdg-open"}},
        {{"env", "A=1", "xdg-open", "/opt/page.html"}, Command{"/opt/page.html", Via::opener, "xdg-open"}},
        {{"ruby", "/opt/app.rb"}, run("/opt/app.rb")},
        // The programs that start another with a priority, a limit, a session or a lock run
        // that other, past their options and operands.
        {{"nohup", "timeout", "5", "x"}, run("x")},
        {{"/usr/bin/nohup", "--", "tool", "--flag"}, run("tool")},
        {{"nice", "-n", "10", "tool"}, run("tool")},
        {{"nice", "-n10", "tool"}, run("tool")},
        {{"nice", "-5", "tool"}, run("tool")},
        {{"nice", "--adjustment=3", "tool"}, run("tool")},
        {{"ionice", "-c", "3", "-t", "tool"}, run("tool")},
        {{"ionice", "-c2", "-n7", "nice", "tool"}, run("tool")},
        {{"timeout", "-k", "5s", "--signal=TERM", "--preserve-status", "1m", "tool"}, run("tool")},
        {{"timeout", "--kill-after", "5", "10", "tool"}, run("tool")},
        {{"stdbuf", "-oL", "-e", "0", "tool"}, run("tool")},
        {{"stdbuf", "--output=L", "tool"}, run("tool")},
        {{"setsid", "-f", "tool"}, run("tool")},
        {{"chrt", "-i", "0", "tool"}, run("tool")},
        {{"chrt", "--rr", "20", "tool"}, run("tool")},
        {{"chrt", "-b", "tool"}, run("tool")}, // no priority given
        {{"taskset", "0x3", "tool"}, run("tool")},
        {{"taskset", "-c", "0-3,5", "tool"}, run("tool")},
        {{"flock", "-w", "10", "/tmp/lock", "tool"}, run("tool")},
        {{"flock", "-n", "/tmp/lock", "-c", "/opt/tool/run --x"}, run("/opt/tool/run")},
        {{"flock", "/tmp/lock", "-c"}, std::nullopt},
        {{"env", "A=1", "nice", "env", "B=2", "setsid", "/opt/x/x"}, run("/opt/x/x")},
        {{"nohup"}, std::nullopt},
        {{"timeout", "5"}, std::nullopt},
        {{"nice", "-n"}, std::nullopt},
        {{""}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Command> found = DesktopEntry::command(c.words);
        EXPECT_EQ(found.has_value(), c.command.has_value()) << (c.words.empty() ? "" : c.words[0]);
        // EXPECT_EQ lets the loop go on after a mismatch, so both sides must be checked before
        // they are dereferenced.
        if (found && c.command) {
            EXPECT_TRUE(*found == *c.command) << (c.words.empty() ? "" : c.words[0]) << ": " << found->program
                                              << " via " << static_cast<int>(found->via);
        }
    }

    // A TryExec that is not empty wins over Exec, and if no program can be had from it, as with
    // the unclosed quote, Exec is not tried. Exec has its string escapes resolved before it is
    // split: "env\sA=1\stool %F" becomes "env A=1 tool %F", then the words env, A=1 and tool, and
    // finally tool.
    const struct {
        std::string_view text;
        std::optional<std::string> program;
    } entries[] = {
        {"[Desktop Entry]\nTryExec=vim\nExec=gvim %F\n", "vim"},
        {"[Desktop Entry]\nTryExec=\nExec=gvim %F\n", "gvim"},
        {"[Desktop Entry]\nExec=env\\sA=1\\stool %F\n", "tool"},
        {"[Desktop Entry]\nExec=\"/opt/My App/run\" %U\n", "/opt/My App/run"},
        {"[Desktop Entry]\nExec=nohup timeout 5 x\n", "x"},
        {"[Desktop Entry]\nTryExec=\"open\nExec=tool\n", std::nullopt},
        {"[Desktop Entry]\nName=No command\n", std::nullopt},
        {"[Other]\nExec=tool\n", std::nullopt},
    };
    for (const auto& e : entries) {
        // The result of parse is dereferenced unchecked, so a row added here must be well-formed
        // text.
        const std::optional<Command> found = DesktopEntry::parse(e.text)->command();
        // Only the program is compared; how it is reached is covered by the table of words above.
        EXPECT_EQ(found ? std::optional(found->program) : std::nullopt, e.program) << e.text;
    }
    EXPECT_EQ(DesktopEntry::parse("[Desktop Entry]\nTryExec= vim \n")->tryExec(), "vim");
    // An empty TryExec counts as absent, which is what lets command() fall back to Exec.
    EXPECT_EQ(DesktopEntry::parse("[Desktop Entry]\nTryExec=\nExec=x\n")->tryExec(), std::nullopt);

    // The Flatpak an entry starts: X-Flatpak, else what "flatpak run" is given.
    const struct {
        // For these entries command() would name flatpak itself, so the application has to be
        // asked for separately. Wrappers before flatpak and options after "run" are passed over,
        // X-Flatpak is trimmed and beats Exec, and a plain word without dots is not accepted as an
        // application.
        std::string_view text;
        std::optional<std::string> id;
    } flatpaks[] = {
        {"[Desktop Entry]\nExec=flatpak run --branch=stable --arch=x86_64 org.gnome.Maps %U\n",
         "org.gnome.Maps"},
        {"[Desktop Entry]\nExec=/usr/bin/flatpak run org.x.App\nX-Flatpak= org.y.App \n", "org.y.App"},
        {"[Desktop Entry]\nExec=env A=1 flatpak run com.example.Tool\n", "com.example.Tool"},
        {"[Desktop Entry]\nExec=nice -n 5 flatpak run com.example.Nice\n", "com.example.Nice"},
        {"[Desktop Entry]\nExec=flatpak run notanid\n", std::nullopt},
        {"[Desktop Entry]\nExec=flatpak list\n", std::nullopt},
        {"[Desktop Entry]\nExec=tool\n", std::nullopt},
    };
    for (const auto& f : flatpaks)
        EXPECT_EQ(DesktopEntry::parse(f.text)->flatpakApplication(), f.id) << f.text;
}
