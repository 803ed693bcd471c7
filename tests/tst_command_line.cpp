// The command line as a user types it: what goes on to the window, what is answered, and what is refused.

#include "app/CommandLine.h"
#include "platform/forms/ToolkitOptions.h"

#include <QTest>
#include <cerrno>
#include <sstream>
#include <streambuf>
#include <vector>

namespace {

// Feeds argument lists to ReadCommandLine and ToolkitOptionValue and compares what comes back with
// tables of expected results. String streams stand in for standard and error output, so a row can
// check both the text said and the silence of the other stream. A third group of tests swaps in
// TFullOutput, a stream buffer that refuses bytes, to reach the write error path. An empty result
// from ReadCommandLine means that the window should open; the tables write it as -1, which is none
// of the statuses 0, 1 and 2 expected elsewhere.
constexpr int OpensTheWindow = -1;

QStringList Lines(const std::ostringstream& Stream)
{
    // Empty parts are dropped, so a stream that got nothing gives an empty list, and neither a
    // final newline nor a blank line between messages shifts the line numbers the tests compare.
    return QString::fromStdString(Stream.str()).split('\n', Qt::SkipEmptyParts);
}

// The command line read with the program's name before the arguments, as main has it.
std::optional<int> ReadArguments(const QStringList& Arguments, std::ostream& Out, std::ostream& Err)
{
    // The strings are all stored before a pointer is taken below. Growing Texts moves its strings,
    // which would leave earlier c_str() pointers dangling, so the two loops can't be merged.
    std::vector<std::string> Texts{"closed-curve"};
    for (const QString& Argument : Arguments)
        Texts.push_back(Argument.toStdString());
    std::vector<const char*> Argv;
    for (const std::string& Text : Texts)
        Argv.push_back(Text.c_str());
    // As in main, a null pointer follows the last argument. It isn't counted: the count passed is
    // Texts.size(), not Argv.size().
    Argv.push_back(nullptr);
    return ReadCommandLine(int(Texts.size()), Argv.data(), Out, Err);
}

// An output that takes nothing, as /dev/full does: the bytes wait in a buffer of BufferSize, and writing
// them out fails, with errno telling why, as a write to the device sets it.
class TFullOutput : public std::streambuf
{
public:
    // The size picks the moment of failure. With 0 the first character already lands in overflow;
    // with a size larger than the text nothing fails until the stream is flushed and sync runs.
    explicit TFullOutput(std::size_t BufferSize) : Buffer(BufferSize)
    {
        // Buffer is built before this body runs, so the pointers handed to setp are good. They
        // stay so because Buffer is not resized afterwards.
        setp(Buffer.data(), Buffer.data() + Buffer.size());
    }

protected:
    int_type overflow(int_type) override { return Refuse(); }
    // With nothing waiting a flush succeeds, as there is nothing to write. After a refusal the
    // waiting bytes stay in the buffer, so a later flush fails again.
    int sync() override { return pbase() == pptr() ? 0 : Refuse(); }

private:
    int Refuse()
    {
        // errno is set right at the refusal, because the message expected in unwritableAnswers is
        // the system's text for ENOSPC.
        errno = ENOSPC;
        // Serves both callers: -1 is end-of-file to overflow and failure to sync, and the stream
        // turns either into its bad state.
        return -1;
    }

    std::vector<char> Buffer;
};

} // namespace

// Qt Test runs the private slots as tests and fills a test's rows from the slot of the same name
// ending in _data. Rename the two together, or QFETCH finds no columns.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<int>("Status");
        // The first line printed: on the standard output for a status of 0, on the error output for 2.
        QTest::addColumn<QString>("FirstLine");

        const QString Usage = "Usage: closed-curve [OPTION]...";
        // The version macro must be a string literal, since it is joined to the text before it at
        // compile time.
        const QString Version = "closed-curve " CLOSED_CURVE_VERSION;

        // Rows that open the window leave the first line empty; answers() returns before comparing
        // it and checks for silence instead.
        QTest::newRow("nothing") << QStringList{} << OpensTheWindow << "";
        QTest::newRow("platform") << QStringList{"-platform", "offscreen"} << OpensTheWindow << "";
        QTest::newRow("platform, two dashes") << QStringList{"--platform", "xcb"} << OpensTheWindow << "";
        QTest::newRow("display") << QStringList{"-display", ":7"} << OpensTheWindow << "";
        QTest::newRow("style joined") << QStringList{"-style=Fusion"} << OpensTheWindow << "";
        QTest::newRow("style apart") << QStringList{"-style", "Fusion"} << OpensTheWindow << "";
        QTest::newRow("flags") << QStringList{"-reverse", "--nograb"} << OpensTheWindow << "";
        // -widgetcount takes no value. Were it read as taking one, it would swallow -display, and
        // ":7" would be left over as an unexpected argument.
        QTest::newRow("a flag before an option")
            << QStringList{"-widgetcount", "-display", ":7"} << OpensTheWindow << "";
        QTest::newRow("several") << QStringList{"-platform", "xcb", "-display", ":7", "-name", "curve"}
                                 << OpensTheWindow << "";
        // An option that needs a value takes the next argument whatever it looks like, so
        // --version is the window's title here and no version is printed.
        QTest::newRow("a value like an option")
            << QStringList{"-qwindowtitle", "--version"} << OpensTheWindow << "";
        QTest::newRow("the end of the options") << QStringList{"--"} << OpensTheWindow << "";
        QTest::newRow("the end after Qt's options")
            << QStringList{"-platform", "xcb", "--"} << OpensTheWindow << "";
        // Here "--" is the title, not the end of the options.
        QTest::newRow("the end as a value") << QStringList{"-qwindowtitle", "--"} << OpensTheWindow << "";

        QTest::newRow("help") << QStringList{"--help"} << 0 << Usage;
        QTest::newRow("help, short") << QStringList{"-h"} << 0 << Usage;
        // Arguments are answered from left to right: --help settles the result before --bogus is
        // reached. The row "a mistake before help" has them the other way round and ends with 2.
        QTest::newRow("help before a mistake") << QStringList{"--help", "--bogus"} << 0 << Usage;
        QTest::newRow("version") << QStringList{"--version"} << 0 << Version;
        QTest::newRow("version after Qt's options")
            << QStringList{"-display", ":7", "--version"} << 0 << Version;

        QTest::newRow("unknown") << QStringList{"--bogus"} << 2
                                 << "closed-curve: unrecognized option '--bogus'";
        QTest::newRow("unknown, short") << QStringList{"-x"} << 2 << "closed-curve: unrecognized option '-x'";
        QTest::newRow("a mistake before help")
            << QStringList{"--bogus", "--help"} << 2 << "closed-curve: unrecognized option '--bogus'";
        // Abbreviations are not accepted, even where just one option could be meant.
        QTest::newRow("a Qt option cut short")
            << QStringList{"-plat", "xcb"} << 2 << "closed-curve: unrecognized option '-plat'";
        // The joined form is per option: -style=Fusion passes above, while -platform takes its
        // value as a separate argument.
        QTest::newRow("joined where Qt takes it apart")
            << QStringList{"-platform=xcb"} << 2 << "closed-curve: unrecognized option '-platform=xcb'";
        QTest::newRow("help in capitals")
            << QStringList{"--HELP"} << 2 << "closed-curve: unrecognized option '--HELP'";
        QTest::newRow("value missing")
            << QStringList{"-display"} << 2 << "closed-curve: missing value after option '-display'";
        QTest::newRow("value missing at the end") << QStringList{"-reverse", "-platform"} << 2
                                                  << "closed-curve: missing value after option '-platform'";
        QTest::newRow("a file") << QStringList{"curve.svg"} << 2
                                << "closed-curve: unexpected argument 'curve.svg'";
        // A dash with nothing after it counts as an argument, not as an unknown option, so the
        // message differs from that for -x.
        QTest::newRow("a lone dash") << QStringList{"-"} << 2 << "closed-curve: unexpected argument '-'";
        QTest::newRow("an argument after the end")
            << QStringList{"--", "curve.svg"} << 2 << "closed-curve: unexpected argument 'curve.svg'";
        QTest::newRow("help after the end")
            << QStringList{"--", "--help"} << 2 << "closed-curve: unexpected argument '--help'";
        QTest::newRow("a Qt option after the end")
            << QStringList{"--", "-platform", "xcb"} << 2 << "closed-curve: unexpected argument '-platform'";
        // The first "--" ends the options; the second is then a plain argument and is refused like
        // a file name.
        QTest::newRow("the end twice")
            << QStringList{"--", "--"} << 2 << "closed-curve: unexpected argument '--'";
    }

    // What the toolkit will read for -platform and -display, which the no-display line names.
    void toolkitOptionValues_data()
    {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<QString>("Platform"); // "-" for none
        QTest::addColumn<QString>("Display");

        QTest::newRow("none") << QStringList{} << "-"
                              << "-";
        QTest::newRow("both") << QStringList{"-platform", "xcb", "-display", ":7"} << "xcb"
                              << ":7";
        QTest::newRow("two dashes") << QStringList{"--platform", "wayland", "--display", ":8"} << "wayland"
                                    << ":8";
        // A repeated option is not an error, and the later value wins: ":2", not ":1".
        QTest::newRow("the last one") << QStringList{"-display", ":1", "-display", ":2"} << "-"
                                      << ":2";
        // The search has to step over values as the command line reader does: -display is the
        // title here, so no display is found, yet -platform after it still is.
        QTest::newRow("a value, not an option")
            << QStringList{"-qwindowtitle", "-display", "-platform", "xcb"} << "xcb"
            << "-";
        QTest::newRow("after a flag") << QStringList{"-reverse", "-display", ":3"} << "-"
                                      << ":3";
        QTest::newRow("after a flag of the application's")
            << QStringList{"-widgetcount", "-display", ":7"} << "-"
            << ":7";
        QTest::newRow("a value missing") << QStringList{"-display"} << "-"
                                         << "-";
        QTest::newRow("after the end") << QStringList{"--", "-display", ":4"} << "-"
                                       << "-";
    }

    // Argv has no null pointer at its end here, and the count is its exact size. In the row "a
    // value missing" the option is the last element, so the lookup must stop at the count and not
    // look for a value beyond it.
    void toolkitOptionValues()
    {
        QFETCH(QStringList, Arguments);
        QFETCH(QString, Platform);
        QFETCH(QString, Display);
        std::vector<std::string> Texts{"closed-curve"};
        for (const QString& Argument : Arguments)
            Texts.push_back(Argument.toStdString());
        std::vector<const char*> Argv;
        for (const std::string& Text : Texts)
            Argv.push_back(Text.c_str());
        const auto Read = [&](std::string_view Name) {
            const std::optional<std::string_view> Value =
                ToolkitOptionValue(int(Argv.size()), Argv.data(), Name);
            // The view carries its own length, so the size is passed on rather than counting on a
            // terminating zero.
            return Value ? QString::fromUtf8(Value->data(), qsizetype(Value->size())) : QStringLiteral("-");
        };
        QCOMPARE(Read("-platform"), Platform);
        QCOMPARE(Read("-display"), Display);
    }

    void answers()
    {
        QFETCH(QStringList, Arguments);
        QFETCH(int, Status);
        QFETCH(QString, FirstLine);

        std::vector<std::string> Texts{"closed-curve"};
        for (const QString& Argument : Arguments)
            Texts.push_back(Argument.toStdString());
        std::vector<const char*> Argv;
        for (const std::string& Text : Texts)
            Argv.push_back(Text.c_str());
        Argv.push_back(nullptr);

        std::ostringstream Out;
        std::ostringstream Err;
        const std::optional<int> Result = ReadCommandLine(int(Texts.size()), Argv.data(), Out, Err);

        QCOMPARE(Result.value_or(OpensTheWindow), Status);
        // A refusal speaks on the error output, everything else on the standard output. The other
        // stream must stay empty, which catches text sent to the wrong one.
        const QStringList Said = Lines(Status == 2 ? Err : Out);
        const QStringList Silent = Lines(Status == 2 ? Out : Err);
        QVERIFY2(Silent.isEmpty(), qPrintable(Silent.join('\n')));
        if (Status == OpensTheWindow) {
            QVERIFY2(Said.isEmpty(), qPrintable(Said.join('\n')));
            return;
        }
        // Must come before Said.first(), which may not be called on an empty list.
        QVERIFY(!Said.isEmpty());
        QCOMPARE(Said.first(), FirstLine);
        // A refusal is one line, then the usage.
        if (Status == 2)
            QCOMPARE(Said.mid(1, 1), QStringList{"Usage: closed-curve [OPTION]..."});
    }

    // Help and the version that cannot be written end with a failure, told on the error output.
    void unwritableAnswers_data()
    {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<int>("BufferSize"); // how much the output takes before it fails

        QTest::newRow("help, refused at once") << QStringList{"--help"} << 0;
        // The buffer is larger than the text, so all writes seem to succeed. The failure shows
        // only if the output is flushed and its state checked before the status is chosen.
        QTest::newRow("help, refused when flushed") << QStringList{"--help"} << 65536;
        // The first 100 bytes are taken and the next one is refused, in the middle of the text.
        QTest::newRow("help, short, refused part way") << QStringList{"-h"} << 100;
        QTest::newRow("version, refused at once") << QStringList{"--version"} << 0;
        QTest::newRow("version, refused when flushed") << QStringList{"--version"} << 65536;
    }

    void unwritableAnswers()
    {
        QFETCH(QStringList, Arguments);
        QFETCH(int, BufferSize);

        TFullOutput Full{std::size_t(BufferSize)};
        // The stream doesn't own its buffer, so Full is declared first and outlives it.
        std::ostream Out(&Full);
        std::ostringstream Err;
        const std::optional<int> Result = ReadArguments(Arguments, Out, Err);

        QCOMPARE(Result.value_or(OpensTheWindow), 1);
        // The whole list is compared, so a usage text after the error would fail the test, unlike
        // a refusal, where it is expected.
        QCOMPARE(Lines(Err), QStringList{"closed-curve: write error: No space left on device"});
    }
};

// Runs the tests without creating an application object; they handle strings and streams and need
// no display.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
