// The commands for scripts through the real binary: the files it writes, a
// tosser's reading of them, and the exit codes a script sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_expected.h"
#include "core_request_fixture.h"
#include "message_bytes.h"
#include "settings/config.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;
using varo_test::entry;
using varo_test::expectedMessage;
using varo_test::kludge;

struct VaroRun {
    // Stays -1 when the program did not exit by itself, for example when a signal ended it.
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with `words` and VARO_SYS set, as nobody when asked (and
// when we are root, for permissions to bind).
VaroRun runVaro(const varo_test::TempDir& dir, const std::vector<std::string>& words,
                bool asNobody = false) {
    // Output goes to files, not pipes: the child can write any amount without blocking while the
    // parent sits in waitpid, and the files are read after it has ended.
    const std::string outPath = dir.file("stdout");
    const std::string errPath = dir.file("stderr");
    std::vector<std::string> args{VARO_BINARY};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change between here and
    // execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string sys = dir.file("VARO.SYS");
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before the switch to nobody, while the child can still create files in the
        // directory; the open descriptors stay usable after it.
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(o, 1);
        dup2(e, 2);
        const int none = open("/dev/null", O_RDONLY);
        // Standard input is at its end at once, so a program that asked for input could not hang
        // the test.
        dup2(none, 0);
        if (asNobody && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            // The group goes first, as a process that has given up root may no longer change it.
            // Code 99 marks a failed switch and 98 a failed execv, apart from the codes the tests
            // expect of the program.
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(99);
        }
        // Set in the child alone, so the environment of the test process stays as it was.
        setenv("VARO_SYS", sys.c_str(), 1);
        execv(argv[0], argv.data());
        // _exit, not exit: the child is a copy of the test process and must not flush its buffers
        // or run its exit handlers a second time.
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return VaroRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(outPath),
                   readAll(errPath)};
}

// The bytes that change with the clock, blanked in a message.
std::string withoutTime(std::string bytes) {
    // Shorter than the 190-byte header: returned as it is, so that the comparison fails on the
    // true bytes instead of replace throwing.
    if (bytes.size() < 190) return bytes;
    bytes.replace(144, 20, std::string(20, '\0'));
    bytes.replace(176, 4, std::string(4, '\0'));
    const std::size_t msgid = bytes.find("MSGID: ");
    // The serial follows the blank after the address. In "MSGID: 2:240/5 27d35f43" the search
    // starts at the address, finds the blank 14 characters in, and the eight digits behind it are
    // starred out.
    const std::size_t serial = msgid == std::string::npos ? msgid : bytes.find(' ', msgid + 7);
    if (serial != std::string::npos) bytes.replace(serial + 1, 8, "********");
    return bytes;
}

class RealBinaryTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        // The base goes first, so that nothing it sets up can overwrite the values given here.
        RequestTest::SetUp();
        settings::Config& c = config();
        c.sysopName = "Ann Operator";
        c.ownAddress = "2:240/5";
        c.mailerType = "Binkley";
        // The program may be run as nobody: the tree is open to it.
        fs::permissions(dir.path(), fs::perms(0755));
    }
    // The binary is another process and sees only the file, so each test saves after its last
    // change to config() and before the run that needs it.
    void save() { ASSERT_TRUE(settings::writeSettings(run.settings)); }
};

TEST_F(RealBinaryTest, WritesMessagesThatATosserAccepts) {
    save();
    // "17" alone takes zone and net from the own address 2:240/5 and so means 2:240/17.
    const VaroRun node = runVaro(dir, {"request", "17", "--to", "Bob Sample", "NODELIST"});
    ASSERT_EQ(node.code, 0) << node.err;
    EXPECT_EQ(node.out, netmail + "/2.msg\n");
    const VaroRun point = runVaro(dir, {"request", "1:101/202.4", "FILES"});
    ASSERT_EQ(point.code, 0) << point.err;
    EXPECT_EQ(point.out, netmail + "/3.msg\n");
    // The binary runs on the real clock while the expected message has a fixed time, so both sides
    // are blanked before they are compared.
    EXPECT_EQ(withoutTime(dir.read("netmail/2.msg")),
              withoutTime(expectedMessage({"Bob Sample", "NODELIST", 240, 17, 0x0983, ""})));
    EXPECT_EQ(withoutTime(dir.read("netmail/3.msg")),
              withoutTime(expectedMessage({"Sysop", "FILES", 101, 202, 0x0983,
                                           kludge("INTL 1:101/202 2:240/5") + kludge("TOPT 4")})));

    // Without crashmail the test ends here and passes on the byte comparisons above.
    if (std::system("command -v crashmail >/dev/null 2>&1") != 0) return;
    const std::string tree = dir.file("tree");
    for (const char* sub : {"outb", "inb", "tmp", "pktcreate", "bad"}) {
        fs::create_directories(tree + "/" + sub);
    }
    // The stream is a temporary that closes at the end of this statement, so the settings are
    // complete on disk before crashmail starts. The filter at the end logs one PARSED line for a
    // netmail it exports, and the checks below look for these lines.
    std::ofstream(tree + "/crashmail.prefs")
        << "SYSOP \"Ann Operator\"\nLOGFILE \"" << tree << "/log\"\nLOGLEVEL 6\n"
        << "DUPEFILE \"" << tree << "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n"
        << "INBOUND \"" << tree << "/inb\"\nOUTBOUND \"" << tree << "/outb\"\n"
        << "TEMPDIR \"" << tree << "/tmp\"\nCREATEPKTDIR \"" << tree << "/pktcreate\"\n"
        << "PACKETDIR \"" << tree << "/outb\"\nSTATSFILE \"" << tree << "/stats\"\n"
        << "AKA 2:240/5\nDOMAIN \"fidonet\"\nROUTE \"*:*/*.*\" \"*:*/*.0\" 2:240/5\n"
        << "NETMAIL \"NETMAIL\" 2:240/5 MSG \"" << netmail << "\"\n"
        << "AREA \"BAD\" 2:240/5 MSG \"" << tree << "/bad\"\n"
        << "FILTER TYPE=NETMAIL and SOURCE=EXPORTED\n"
        << "WRITELOG \"PARSED to=<%t> dest=<%d> subj=<%s>\"\n";
    const std::string command = "cd '" + tree + "' && crashmail SETTINGS '" + tree +
                                "/crashmail.prefs' SCAN >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = readAll(tree + "/log");
    EXPECT_NE(log.find("PARSED to=<Bob Sample> dest=<2:240/17> subj=<NODELIST>"), std::string::npos)
        << log;
    // The header has room for net 101 and node 202 only; the zone 1 and the point 4 that crashmail
    // reports here come from the INTL and TOPT lines.
    EXPECT_NE(log.find("PARSED to=<Sysop> dest=<1:101/202.4> subj=<FILES>"), std::string::npos)
        << log;
}

TEST_F(RealBinaryTest, BinkdModeWritesTheRequestAndTheFlowFile) {
    settings::Config& c = config();
    c.mailerType = "binkd";
    c.outboundPath = dir.file("outb");
    fs::create_directory(c.outboundPath);
    save();
    const VaroRun result = runVaro(dir, {"request", "2:240/17", "--crash", "NODELIST"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The file names are net and node as four hex digits each: 240 is 00f0 and 17 is 0011. The
    // flow file ends in .clo because of --crash.
    EXPECT_EQ(result.out, c.outboundPath + "/00f00011.req\n" + c.outboundPath + "/00f00011.clo\n");
    EXPECT_EQ(dir.read("outb/00f00011.req"), "NODELIST\r\n");
}

TEST_F(RealBinaryTest, FailuresGiveTheirExitCodesAndLeaveNoFile) {
    save();
    const VaroRun unknown = runVaro(dir, {"request", "17", "--now", "FILES"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    // rfind from position 0 matches at the start only, so this asks whether the text begins so;
    // the usage after it may change freely.
    EXPECT_EQ(unknown.err.rfind("varo: unknown option: --now\nUsage: varo", 0), 0u) << unknown.err;

    const VaroRun address = runVaro(dir, {"request", "2:240/x", "FILES"});
    EXPECT_EQ(address.code, 2);
    // Compared in full: a bad address gives code 2 as well, but no usage text.
    EXPECT_EQ(address.err, "varo: Invalid Adress!\nvaro: 2:240/x\n");

    // The netmail directory is root's; the program runs as nobody.
    if (geteuid() != 0) fs::permissions(netmail, fs::perms(0555));
    const VaroRun unwritable = runVaro(dir, {"request", "17", "FILES"}, true);
    EXPECT_EQ(unwritable.code, 1);
    // The log beside the settings cannot be written either: said once.
    EXPECT_EQ(unwritable.err, "varo: cannot write the log " + dir.file("VARO.LOG") +
                                  ": Permission denied\nvaro: Could not open msg!\n"
                                  "varo: Fatal error - ABORTING!\n");
    fs::permissions(netmail, fs::perms(0755));
    // Any entry counts, so a half-written message under another name would fail this too.
    EXPECT_TRUE(fs::is_empty(netmail));

    const VaroRun help = runVaro(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("Usage: varo", 0), 0u);
}

TEST_F(RealBinaryTest, ComparesAPackedListAsTheScreensDo) {
    if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0) {
        GTEST_SKIP() << "zip and unzip are not installed";
    }
    // Entry 1 is the unpacker for ZIP lists; -qq keeps unzip from writing text of its own.
    config().packers[1].command = "unzip -qq";
    save();
    // NODELIST.A43 in the new list is not reported although the old one has NODELIST.Z42: names
    // are matched without their extension, so a new issue of a known file is not new.
    dir.write("old.lst", entry("NODELIST.Z42", "  1000 Nodelist\r\n"));
    dir.write("NEW.LST", entry("NODELIST.A43", "  1001 Nodelist\r\n") +
                             entry("NEWTOOL.ZIP", "  5000 A new tool\r\n"));
    // Run from inside the directory so that the archive holds the bare name NEW.LST without a
    // path.
    const std::string zip = "cd '" + dir.path() + "' && zip -q new.zip NEW.LST";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    const VaroRun result = runVaro(dir, {"compare", dir.file("new.zip"), dir.file("old.lst"),
                                         "--output", dir.file("report.txt")});
    ASSERT_EQ(result.code, 0) << result.err;
    // Standard output ends its lines with a bare newline; the report file below has the same line
    // with CR LF.
    EXPECT_EQ(result.out, entry("NEWTOOL.ZIP", "  5000 A new tool") + "\n");
    EXPECT_EQ(dir.read("report.txt"), entry("NEWTOOL.ZIP", "  5000 A new tool") + "\r\n");

    const VaroRun missing = runVaro(dir, {"compare", dir.file("new.zip"), dir.file("nowhere.lst")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "varo: Could not open:\nvaro: " + dir.file("nowhere.lst") + "\n");
}

}  // namespace
