/*
 * Checks how the style tool's command line is read: argument lists go into CommandLine::Parse, and
 * the tests look at the values it stored or at the error text it left. Each list is parsed by a
 * fresh CommandLine, so nothing carries over from one case to the next. Options that come from a
 * table, the style fields and the effect columns, are tested by walking that table, so a new row
 * is covered without a new test. Preview options are checked by their effect, by applying the
 * parsed request to a sample row and comparing the result.
 */
#include "CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace tools {
namespace {

using ::testing::HasSubstr;

// Turns the list of overrides into a map that can be compared whole, without regard to order. When
// an option occurs twice, the later value replaces the earlier one, so the map shows what a reader
// going through the list in order ends up with.
std::map<std::string, std::string> OverridesByOption(const CommandLine& commandLine) {
    std::map<std::string, std::string> byOption;
    for (const FieldOverride& override : commandLine.overrides())
        byOption[override.field->option] = override.value;
    return byOption;
}

TEST(CommandLineTest, CompileTakesManifestOptionsAndOutputInAnyOrder) {
    CommandLine commandLine;
    // The arguments hold the awkward cases. "--bitmap=a=b.bmp" is split at its first equals sign
    // only, --creator takes an empty value, and "-dashes-" is the value of --description although
    // it begins with a dash. The manifest stands between options.
    ASSERT_TRUE(commandLine.Parse({"compile", "--bitmap=a=b.bmp", "style.json", "--creator", "",
                                   "--verbose", "--output", "out.style", "--colors", "c1.txt",
                                   "--colors", "c2.txt", "--description", "-dashes-"}))
        << commandLine.error();
    EXPECT_EQ(commandLine.action(), ToolAction::Compile);
    EXPECT_EQ(commandLine.manifestPath(), "style.json");
    EXPECT_EQ(commandLine.outputPath(), "out.style");
    EXPECT_TRUE(commandLine.verbose());
    // Only style fields belong here: --verbose and --output have their own accessors. Of the two
    // --colors values the second counts.
    const std::map<std::string, std::string> expected = {{"--bitmap", "a=b.bmp"},
                                                         {"--creator", ""},
                                                         {"--colors", "c2.txt"},
                                                         {"--description", "-dashes-"}};
    EXPECT_EQ(OverridesByOption(commandLine), expected);
}

TEST(CommandLineTest, JobsDefaultToEveryCoreAndTakeACount) {
    // A count of 0 stands for no --jobs given, which a user cannot ask for, since an explicit 0 is
    // refused in UsageErrorsSayWhatIsWrong. The last row gives the option twice: 256, the highest
    // count allowed, wins over the earlier 4.
    const std::vector<std::pair<std::vector<std::string>, unsigned>> cases = {
        {{"compile", "-o", "x"}, 0u},
        {{"compile", "-o", "x", "--jobs", "1"}, 1u},
        {{"compile", "-o", "x", "--jobs=15"}, 15u},
        {{"compile", "-j", "4", "-o", "x", "-j", "256"}, 256u},
    };
    for (const auto& [args, jobs] : cases) {
        CommandLine commandLine;
        ASSERT_TRUE(commandLine.Parse(args)) << commandLine.error();
        // The last argument is printed on failure, to tell which row of the table it was.
        EXPECT_EQ(commandLine.jobs(), jobs) << args.back();
    }
}

TEST(CommandLineTest, EveryFieldHasItsOption) {
    std::vector<std::string> args = {"compile", "-o", "x.style"};
    // Each field is given its own manifest key as the value, so a value that lands in the wrong
    // field shows up in the comparison below.
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        args.push_back(field.option);
        args.push_back(field.manifestKey);
    }
    CommandLine commandLine;
    ASSERT_TRUE(commandLine.Parse(args)) << commandLine.error();
    // The equal count shows that no field's option was dropped; without it the loop below would
    // also pass on an empty list.
    ASSERT_EQ(commandLine.overrides().size(), stylefile::kStyleComponents.size());
    for (const FieldOverride& override : commandLine.overrides())
        EXPECT_EQ(override.value, override.field->manifestKey);
    // None of the values may be mistaken for a manifest path, although they stand there as bare
    // words.
    EXPECT_EQ(commandLine.manifestPath(), "");
    EXPECT_FALSE(commandLine.verbose());
}

TEST(CommandLineTest, WatchTakesACommandAndAPollingInterval) {
    // The same command without --watch comes first, to show that watching is off unless asked for.
    CommandLine plain;
    ASSERT_TRUE(plain.Parse({"compile", "m.json", "-o", "x"})) << plain.error();
    EXPECT_FALSE(plain.watch());
    CommandLine watch;
    // The command for --exec is a single argument. Its quotes and $HOME have to come back
    // unchanged, as the parser is not the one to interpret them.
    ASSERT_TRUE(watch.Parse(
        {"compile", "m.json", "--watch", "--exec", "cp x \"$HOME/s\"", "-o", "x", "--poll=250"}))
        << watch.error();
    EXPECT_TRUE(watch.watch());
    EXPECT_EQ(watch.execCommand(), "cp x \"$HOME/s\"");
    EXPECT_EQ(watch.pollMs(), 250u);
}

TEST(CommandLineTest, DoubleDashEndsTheOptions) {
    CommandLine commandLine;
    // After the double dash an argument that looks like an option is a plain path; before it,
    // "--odd.json" would be read as an option.
    ASSERT_TRUE(commandLine.Parse({"compile", "-o", "x.style", "--", "--odd.json"}));
    EXPECT_EQ(commandLine.manifestPath(), "--odd.json");
}

TEST(CommandLineTest, HelpAndVersionWinWhereverTheyStand) {
    // Several of these lines would be errors without the help or version option: "compile" with no
    // output fails in UsageErrorsSayWhatIsWrong, yet "compile --help" has to parse.
    const std::vector<std::pair<std::vector<std::string>, ToolAction>> cases = {
        {{"--help"}, ToolAction::Help},
        {{"-h"}, ToolAction::Help},
        {{"help"}, ToolAction::Help},
        {{"compile", "--help"}, ToolAction::Help},
        {{"compile", "style.json", "-h"}, ToolAction::Help},
        {{"--version"}, ToolAction::Version},
        {{"compile", "--version"}, ToolAction::Version},
    };
    for (const auto& [args, action] : cases) {
        CommandLine commandLine;
        EXPECT_TRUE(commandLine.Parse(args)) << args.back();
        EXPECT_EQ(commandLine.action(), action) << args.back();
    }
}

// Each row pairs an argument list with a piece of the message it must produce. The piece mostly
// quotes the offending option or value, so a parse that fails for some other reason does not pass.
TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
    // Number ranges are tried just outside their ends: 0 and 257 for jobs, 9 and 60001 for the
    // polling interval, 0 and 100001 for ticks, 2147483648 for --dx. Signs, fractions and units
    // are refused too, as in "+3", "1.5" and "1s". Option names are case-sensitive, and a short
    // option takes no "=value". A lone "-" means standard input or output, neither of which goes
    // with --watch. Preview wants one or two bare words, the effect's name last, and --flags
    // excludes the options that name single flags.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{}, "no command"},
        {{"build", "-o", "x"}, "unknown command 'build'"},
        {{"compile", "style.json"}, "no output given"},
        {{"compile", "-o"}, "option '-o' needs a value"},
        {{"compile", "-o", ""}, "output path is empty"},
        {{"compile", "--output="}, "output path is empty"},
        {{"compile", "-o", "x", "--bitmap"}, "option '--bitmap' needs a value"},
        {{"compile", "-o", "x", "--large-avi"}, "option '--large-avi' needs a value"},
        {{"compile", "-o", "x", "--bogus", "y"}, "unknown option '--bogus'"},
        {{"compile", "-o", "x", "--Bitmap", "y"}, "unknown option '--Bitmap'"},
        {{"compile", "-o", "x", "-v=1"}, "unknown option '-v=1'"},
        {{"compile", "a.json", "b.json", "-o", "x"}, "more than one manifest given ('b.json')"},
        {{"compile", "", "-o", "x"}, "manifest's path is empty"},
        {{"compile", "-o", "x", "--jobs"}, "option '--jobs' needs a value"},
        {{"compile", "-o", "x", "--jobs", "0"}, "from 1 to 256, not '0'"},
        {{"compile", "-o", "x", "-j", "257"}, "from 1 to 256, not '257'"},
        {{"compile", "-o", "x", "--jobs=four"}, "not 'four'"},
        {{"compile", "-o", "x", "--jobs=-1"}, "not '-1'"},
        {{"compile", "-o", "x", "--jobs=+3"}, "not '+3'"},
        {{"compile", "-o", "x", "-j", ""}, "not ''"},
        {{"compile", "m.json", "-o", "x", "--exec", "cp x y"}, "'--exec' needs '--watch'"},
        {{"compile", "m.json", "-o", "x", "--poll=100"}, "'--poll' needs '--watch'"},
        {{"compile", "m.json", "-o", "-", "--watch"}, "not standard output"},
        {{"compile", "-", "-o", "x", "--watch"}, "not standard input"},
        {{"compile", "-o", "x", "--watch"}, "needs a manifest file"},
        {{"check", "m.json", "--watch"}, "'--watch' is for compile only"},
        {{"compile", "m.json", "-o", "x", "--watch", "--exec="}, "command of '--exec' is empty"},
        {{"compile", "m.json", "-o", "x", "--watch", "--poll", "9"},
         "'--poll' needs milliseconds from 10 to 60000, not '9'"},
        {{"compile", "m.json", "-o", "x", "--watch", "--poll", "60001"}, "not '60001'"},
        {{"compile", "m.json", "-o", "x", "--watch", "--poll", "1s"}, "not '1s'"},
        {{"preview", "--ticks", "5", "-o", "a.gif"}, "needs an effect's name"},
        {{"preview", "m.json", "ROOM", "x", "--ticks", "5", "-o", "a.gif"},
         "needs an effect's name"},
        {{"preview", "ROOM", "-o", "a.gif"}, "no number of ticks given"},
        {{"preview", "ROOM", "--ticks", "5"}, "no output given (-o OUT)"},
        {{"preview", "ROOM", "--ticks", "0", "-o", "a.gif"}, "from 1 to 100000, not '0'"},
        {{"preview", "ROOM", "--ticks", "100001", "-o", "a.gif"}, "not '100001'"},
        {{"preview", "ROOM", "--ticks=5", "--dx", "2147483648", "-o", "a.gif"},
         "option '--dx' needs a whole number from -2147483648 to 2147483647"},
        {{"preview", "ROOM", "--ticks=5", "--width", "-1", "-o", "a.gif"}, "not '-1'"},
        {{"preview", "ROOM", "--ticks=5", "--interval", "1.5", "-o", "a.gif"}, "not '1.5'"},
        {{"preview", "ROOM", "--ticks=5", "--flags", "3", "--style", "Pin", "-o", "a.gif"},
         "'--flags' cannot be given together with '--style'"},
        {{"preview", "ROOM", "--ticks=5", "--trail", "--flags=3", "-o", "a.gif"},
         "together with '--trail'"},
        {{"preview", "ROOM", "--ticks=5", "--style", "Dots", "-o", "a.gif"},
         "'--style' needs Pin, Bitmap or Memory, not 'Dots'"},
        {{"preview", "ROOM", "--ticks=5", "--animation", "Spin", "-o", "a.gif"},
         "needs Scroll, Flip or Zoom"},
        {{"preview", "ROOM", "--ticks=5", "--jobs", "2", "-o", "a.gif"},
         "unknown option '--jobs' for preview"},
    };
    for (const auto& [args, message] : cases) {
        CommandLine commandLine;
        // The expected message is printed if the list parses after all, which identifies the row.
        EXPECT_FALSE(commandLine.Parse(args)) << message;
        EXPECT_THAT(commandLine.error(), HasSubstr(message));
    }
}

TEST(CommandLineTest, PreviewTakesAnEffectAndTheRowsValues) {
    CommandLine commandLine;
    // With two bare words the first is the manifest and the second the effect. "-3" is read as the
    // value of --dx, not as an option, and the style's name is accepted in lower case.
    ASSERT_TRUE(commandLine.Parse({"preview",     "style.json", "NETGET",
                                   "--file",      "f.bmp",      "--style=bitmap",
                                   "--animation", "Flip",       "--single-cycle",
                                   "--trail",     "--dx",       "-3",
                                   "--dy=4",      "--interval", "25",
                                   "--width",     "120",        "--height",
                                   "16",          "--ticks",    "9",
                                   "-o",          "out.gif"}))
        << commandLine.error();
    EXPECT_EQ(commandLine.action(), ToolAction::Preview);
    EXPECT_EQ(commandLine.manifestPath(), "style.json");
    EXPECT_EQ(commandLine.outputPath(), "out.gif");
    const PreviewRequest& request = commandLine.preview();
    EXPECT_EQ(request.effect, "NETGET");
    EXPECT_EQ(request.ticks, 9u);

    // The options change what they name and leave the rest of the row.
    manifest::EffectSettings row{
        effects::EFFECT_ZOOM | effects::EFFECT_MEMORY, 1, 0, 100, 5, 5, "a.bmp"};
    // Apply returns the changed row, so `row` itself can serve again for the second request below.
    const manifest::EffectSettings applied = request.Apply(row);
    // Style and animation each replace what the row had: Memory gives way to Bitmap and Zoom to
    // Flip. The single-cycle and trail flags are added to them.
    EXPECT_EQ(applied.flags, effects::EFFECT_BITMAP | effects::EFFECT_FLIP |
                                 effects::EFFECT_SINGLE_CYCLE | effects::EFFECT_TRAIL);
    // The flags were checked above and are simply repeated here, so this line is about the other
    // columns: 1, 0, 100, 5, 5 and "a.bmp" have become -3, 4, 25, 120, 16 and "f.bmp".
    EXPECT_EQ(applied, (manifest::EffectSettings{applied.flags, -3, 4, 25, 120, 16, "f.bmp"}));

    // --flags sets the whole number at once. 4294967295 is 0xFFFFFFFF, the largest 32-bit value,
    // so a parser limited to signed numbers would fail here. The other columns keep the row's
    // values, and the single bare word is the effect, which leaves the manifest path empty.
    CommandLine flagsOnly;
    ASSERT_TRUE(
        flagsOnly.Parse({"preview", "ROOM", "--flags", "4294967295", "--ticks=1", "-o", "frames"}))
        << flagsOnly.error();
    EXPECT_EQ(flagsOnly.manifestPath(), "");
    EXPECT_EQ(flagsOnly.preview().Apply(row),
              (manifest::EffectSettings{0xFFFFFFFFu, 1, 0, 100, 5, 5, "a.bmp"}));
}

// Each number column of a row has its preview option: it takes the column's
// whole range, sets that column only, and refuses a value past either end.
TEST(CommandLineTest, EveryEffectColumnHasItsPreviewOption) {
    // The starting values differ from column to column in most places, so that a value written to
    // the wrong column can be noticed.
    const manifest::EffectSettings row{effects::EFFECT_ZOOM, 1, 0, 100, 5, 5, "a.bmp"};
    for (std::size_t i = 0; i < effects::kEffectColumnCount; ++i) {
        const effects::EffectColumn& column = effects::kEffectColumns[i];
        // Both ends of the range must be accepted. For a column that allows negative numbers, this
        // also tries a value that begins with a dash.
        for (const std::int64_t value : {column.min, column.max}) {
            CommandLine commandLine;
            ASSERT_TRUE(commandLine.Parse({"preview", "ROOM", column.option, std::to_string(value),
                                           "--ticks", "1", "-o", "out.gif"}))
                << column.option << ": " << commandLine.error();
            const manifest::EffectSettings applied = commandLine.preview().Apply(row);
            for (std::size_t j = 0; j < effects::kEffectColumnCount; ++j) {
                const effects::EffectColumn& other = effects::kEffectColumns[j];
                // Only the column whose turn it is may hold the new value; every other one must
                // still read as in the untouched row.
                EXPECT_EQ(other.get(applied), i == j ? value : other.get(row))
                    << column.option << " " << value << ": " << other.key;
            }
        }
        // One step past either end has to fail, as 2147483648 does for --dx, whose upper end is
        // 2147483647.
        for (const std::int64_t value : {column.min - 1, column.max + 1}) {
            CommandLine commandLine;
            EXPECT_FALSE(commandLine.Parse({"preview", "ROOM", column.option, std::to_string(value),
                                            "--ticks", "1", "-o", "x"}));
            // The message must name the column's own limits, taken from the same table, so the
            // text cannot drift away from the range that is enforced.
            EXPECT_THAT(commandLine.error(), HasSubstr("from " + std::to_string(column.min) +
                                                       " to " + std::to_string(column.max)));
        }
    }
}

TEST(CommandLineTest, UsageNamesEveryOption) {
    const std::string usage = CommandLine::Usage();
    EXPECT_THAT(usage, HasSubstr("Usage: tessaly-style compile [MANIFEST]"));
    // The usage text has to mention both names of a field, the option and the manifest key, so a
    // field added to the table without appearing there fails this test.
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        EXPECT_THAT(usage, HasSubstr(field.option));
        EXPECT_THAT(usage, HasSubstr(field.manifestKey));
    }
    // These options are not in the field table, so they are listed by hand, the short form
    // together with the long one as the text prints them.
    for (const char* option :
         {"-o, --output PATH", "-j, --jobs N", "--verbose", "--help", "--version"})
        EXPECT_THAT(usage, HasSubstr(option));
}

} // namespace
} // namespace tools
