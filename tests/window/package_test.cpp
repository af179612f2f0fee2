// The Debian package as a player gets it: built with cpack from this build,
// unpacked into a scratch folder, its Depends taken from the libraries the
// game links, and the installed game shown under Xvfb up to its first turn.
// The first turn's screenshot is the README's. And the package as Debian
// judges one: lintian, the hardening of the game's binary, and the desktop
// and AppStream entries that software centres read.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"
#include "tests/window/windowed_program.h"
#include "tests/window/x_session.h"

namespace {

using namespace window_testing;
namespace fs = std::filesystem;

struct Outcome {
    bool succeeded = false;
    std::string output;
};

// Runs a shell command; whether it succeeded, and its standard output.
Outcome execute(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    Outcome outcome;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        outcome.output.append(buffer.data(), n);
    outcome.succeeded = pclose(pipe.release()) == 0;
    return outcome;
}

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> run(const std::string& command) {
    Outcome outcome = execute(command);
    if (!outcome.succeeded) return std::nullopt;
    return outcome.output;
}

// Builds the package into a fresh scratch folder; its path, or empty.
fs::path build_package(const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    if (!run("cpack -G DEB --config '" CPACK_CONFIG "' -B '" + scratch.string() + "' >&2"))
        return {};
    for (const auto& entry : fs::directory_iterator(scratch))
        if (entry.path().extension() == ".deb") return entry.path();
    return {};
}

// What the window shows, for a failure message; its screenshot is kept.
std::string describe(Display* display, Window window) {
    int width = 0, height = 0;
    auto pixels = read_pixels(display, window, width, height);
    std::string text = "window " + std::to_string(width) + "x" + std::to_string(height) +
                       ", screenshot " + save_screenshot(pixels, width, height, "package-failure");
    if (width == 640 && height == 480)
        for (const std::string& line :
             testing_support::read_bgra_screen(pixels, width, height).lines())
            text += "\n| " + line;
    return text;
}

TEST(Package, InstallsTheGameItsEntryIconsAndManualPage) {
    const fs::path scratch = fs::path(TEST_OUTPUT_DIR) / "package";
    const fs::path deb = build_package(scratch);
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb in " << scratch;

    auto depends = run("dpkg-deb -f '" + deb.string() + "' Depends");
    ASSERT_TRUE(depends);
    for (const char* library : {"libglut", "libopengl0", "libglx0", "libx11-6", "libc6"})
        EXPECT_NE(depends->find(library), std::string::npos) << library << " missing: " << *depends;

    const fs::path root = scratch / "root";
    ASSERT_TRUE(run("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'"));
    const fs::path game = root / "usr/games/one-shot-before-dawn";
    for (const fs::path& file :
         {game, root / "usr/share/applications/one-shot-before-dawn.desktop",
          root / "usr/share/icons/hicolor/48x48/apps/one-shot-before-dawn.png",
          root / "usr/share/icons/hicolor/128x128/apps/one-shot-before-dawn.png",
          root / "usr/share/icons/hicolor/256x256/apps/one-shot-before-dawn.png",
          root / "usr/share/man/man6/one-shot-before-dawn.6.gz",
          root / "usr/share/doc/one-shot-before-dawn/copyright",
          root / "usr/share/doc/one-shot-before-dawn/changelog.gz",
          root / "usr/share/metainfo/example.one_shot_before_dawn.OneShotBeforeDawn.metainfo.xml"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " not installed";
    auto manual = run("zcat '" + (root / "usr/share/man/man6/one-shot-before-dawn.6.gz").string() +
                      "' | head -1");
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->rfind(".TH ONE-SHOT-BEFORE-DAWN 6", 0), 0u) << *manual;

    // One version, the build's, everywhere the package names one.
    auto package_version = run("dpkg-deb -f '" + deb.string() + "' Version");
    ASSERT_TRUE(package_version);
    EXPECT_EQ(*package_version, GAME_VERSION "\n");
    EXPECT_NE(manual->find("\"One Shot Before Dawn " GAME_VERSION "\""), std::string::npos)
        << *manual;
    auto release = run("grep -o '<release version=\"[^\"]*\"' '" +
                       (root / "usr/share/metainfo/"
                               "example.one_shot_before_dawn.OneShotBeforeDawn.metainfo.xml")
                           .string() +
                       "'");
    ASSERT_TRUE(release);
    EXPECT_EQ(*release, "<release version=\"" GAME_VERSION "\"\n");
    auto changelog =
        run("zcat '" + (root / "usr/share/doc/one-shot-before-dawn/changelog.gz").string() +
            "' | head -1");
    ASSERT_TRUE(changelog);
    EXPECT_EQ(changelog->rfind("one-shot-before-dawn (" GAME_VERSION ")", 0), 0u) << *changelog;
    auto answer = run("'" + game.string() + "' --version");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "one-shot-before-dawn " GAME_VERSION "\n");

    XServer x;
    WindowedProgram installed(x, {game.string()});
    const Window window = installed.window();
    ASSERT_NE(window, 0u) << installed.process().output();
    ASSERT_TRUE(installed.wait_for_introduction())
        << "the installed game did not show its introduction\n"
        << installed.process().output() << describe(x.display(), window);

    tap_key(x.display(), "space");
    ASSERT_TRUE(installed.wait_for_turn(game_texts::start_location, start_deadline))
        << "the first turn did not show\n"
        << describe(x.display(), window);
    int width = 0, height = 0;
    auto pixels = read_pixels(x.display(), window, width, height);
    std::cerr << "screenshot: " << save_screenshot(pixels, width, height, "screenshot") << "\n";

    send_close_request(x.display(), window);
    EXPECT_EQ(installed.process().wait_exit(screen_deadline), 0);
}

// Debian's checker finds no error and no warning: the copyright file in the
// machine-readable format, the changelog, the stripped binary, the maintainer's
// address and the description's line lengths are all among its checks.
TEST(Package, PassesLintianAndIsHardened) {
    const fs::path scratch = fs::path(TEST_OUTPUT_DIR) / "package-checks";
    const fs::path deb = build_package(scratch);
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb in " << scratch;

    Outcome lintian = execute("lintian --fail-on error,warning '" + deb.string() + "'");
    EXPECT_TRUE(lintian.succeeded) << "lintian:\n" << lintian.output;

    const fs::path root = scratch / "root";
    ASSERT_TRUE(run("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'"));
    const std::string game = "'" + (root / "usr/games/one-shot-before-dawn").string() + "'";
    auto dynamic = run("readelf -dW " + game);
    auto segments = run("readelf -lW " + game);
    auto symbols = run("readelf --dyn-syms -W " + game);
    auto notes = run("readelf -nW " + game);
    ASSERT_TRUE(dynamic && segments && symbols && notes) << "readelf failed on " << game;
    // Full RELRO: the relocations are read-only after start-up, resolved at once.
    EXPECT_NE(dynamic->find("BIND_NOW"), std::string::npos) << *dynamic;
    EXPECT_NE(segments->find("GNU_RELRO"), std::string::npos) << *segments;
    EXPECT_NE(dynamic->find(" PIE"), std::string::npos) << "not position-independent\n" << *dynamic;
    EXPECT_NE(symbols->find("__stack_chk_fail"), std::string::npos) << "no stack protector";
    EXPECT_NE(symbols->find("_chk@"), std::string::npos) << "no fortified function";
    // Stripped, but the build id that ties it to debug symbols is kept.
    EXPECT_NE(notes->find("Build ID"), std::string::npos) << *notes;
    // The window's libraries are the module's: a terminal game loads none.
    for (const char* library : {"libglut", "libGL", "libOpenGL", "libX11"})
        EXPECT_EQ(dynamic->find(library), std::string::npos) << library << " linked:\n" << *dynamic;
    auto module =
        run("find '" + root.string() + "/usr/lib' -path '*/one-shot-before-dawn/window.so'");
    ASSERT_TRUE(module);
    ASSERT_FALSE(module->empty()) << "no window module installed";
    const std::string module_file = "'" + module->substr(0, module->find('\n')) + "'";
    auto module_dynamic = run("readelf -dW " + module_file);
    auto module_sections = run("readelf -SW " + module_file);
    ASSERT_TRUE(module_dynamic && module_sections);
    EXPECT_NE(module_dynamic->find("BIND_NOW"), std::string::npos) << *module_dynamic;
    EXPECT_NE(module_dynamic->find("libX11"), std::string::npos) << *module_dynamic;
    EXPECT_EQ(module_dynamic->find("PATH"), std::string::npos) << "a search path\n"
                                                               << *module_dynamic;
    EXPECT_EQ(dynamic->find("PATH"), std::string::npos) << "a search path\n" << *dynamic;
    EXPECT_EQ(module_sections->find(".symtab"), std::string::npos) << "not stripped";

    const fs::path metainfo =
        root / "usr/share/metainfo/example.one_shot_before_dawn.OneShotBeforeDawn.metainfo.xml";
    Outcome appstream = execute("appstreamcli validate --no-net '" + metainfo.string() + "' 2>&1");
    EXPECT_TRUE(appstream.succeeded) << appstream.output;
    const fs::path desktop = root / "usr/share/applications/one-shot-before-dawn.desktop";
    Outcome entry = execute("desktop-file-validate '" + desktop.string() + "' 2>&1");
    EXPECT_TRUE(entry.succeeded) << entry.output;
}

}  // namespace
