// Makes the benchmark tree: deterministic, scalable, with the awkward cases a real disk has.
//   quenvar_make_tree DIR [FILES]   (default 300000 files in about FILES/10 directories)
// About 1% of the files are INI files (*.ini, *.INI, *.Ini); some hidden directories hold
// INI files; a few links to directories form a loop; links to an INI file and a dangling
// one; a few directories are unreadable and one can be listed but not searched; some names
// are not UTF-8, hold spaces or non-Latin scripts; a directory is named "setup.ini" and a
// file is named exactly ".ini".
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::uint64_t state = 0x5EED5EED5EEDull;
std::uint64_t next()
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
unsigned below(unsigned n)
{
    return unsigned(next() % n);
}

const char *const stems[] = {"config", "setup",  "desktop", "win",  "system",    "readme", "data",
                             "Thumbs", "Ä€rger", "файл",    "設定", "file name", "résumé"};
const char *const extensions[] = {".txt", ".dll", ".dat", ".log", ".png", ".cfg", ".xml", ".bak"};
const char *const iniExtensions[] = {".ini", ".INI", ".Ini"};

void makeFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const unsigned size = below(64);
    char buffer[64] = {};
    if (size && ::write(fd, buffer, size) < 0)
        std::perror(path.c_str());
    ::close(fd);
}

void makeDir(const std::string &path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void makeLink(const std::string &target, const std::string &path)
{
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [FILES]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const long files = argc > 2 ? std::atol(argv[2]) : 300000;
    const long dirs = files / 10;
    makeDir(root);

    // Directories: each new one goes under a random earlier one, giving a bushy, deep tree.
    std::vector<std::string> all{root};
    all.reserve(std::size_t(dirs) + 1);
    for (long i = 1; i < dirs; ++i) {
        const std::string &parent = all[i < 64 ? 0 : std::size_t(below(unsigned(all.size())))];
        std::string name = "d" + std::to_string(i);
        if (i % 997 == 0)
            name = ".hidden" + std::to_string(i);
        else if (i % 401 == 0)
            name = std::string("dir \xE9t\xE9 ") + std::to_string(i); // not UTF-8
        else if (i % 211 == 0)
            name = std::string("каталог ") + std::to_string(i);
        all.push_back(parent);
        all.back() += '/';
        all.back() += name;
        makeDir(all.back());
    }
    makeDir(root + "/setup.ini");
    makeFile(root + "/setup.ini/inside.ini");
    makeFile(root + "/.ini");

    long made = 2;
    for (long i = 0; made < files; ++i, ++made) {
        const std::string &dir = all[std::size_t(below(unsigned(all.size())))];
        std::string name = std::string(stems[below(13)]) + std::to_string(i);
        if (i % 100 == 0)
            name += iniExtensions[below(3)];
        else if (i % 1013 == 0)
            name = std::string("bad\xFF\xFE") + std::to_string(i) + ".ini"; // not UTF-8
        else
            name += extensions[below(8)];
        makeFile(dir + '/' += name);
    }

    // Links to directories, one of them back up to the root (a loop if it were followed).
    makeLink("..", all[std::size_t(dirs / 2)] + "/up");
    makeLink(root, all[std::size_t(dirs / 3)] + "/loop.ini");
    makeLink(all[1], root + "/link-to-d1");
    // Links to files: one to an INI file (reported, with the target's size), one dangling.
    makeLink(root + "/setup.ini/inside.ini", all[std::size_t(dirs / 4)] + "/alias.ini");
    makeLink("missing.ini", all[std::size_t(dirs / 5)] + "/dangling.ini");
    // A few unreadable directories, each with an INI file nobody should see, and one that can
    // be listed but not searched (mode 0444), whose INI file is not reported either.
    for (int i = 0; i < 3; ++i) {
        const std::string locked = root + "/locked" + std::to_string(i);
        makeDir(locked);
        makeFile(locked + "/secret.ini");
        ::chmod(locked.c_str(), 0);
    }
    const std::string listOnly = root + "/listonly";
    makeDir(listOnly);
    makeFile(listOnly + "/listed.ini");
    ::chmod(listOnly.c_str(), 0444);
    std::printf("%s: %ld files in %ld directories\n", root.c_str(), made + 4, dirs + 5);
    return 0;
}
