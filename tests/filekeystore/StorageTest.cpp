// The storage manager over a real directory: what reaches the disk, what a
// failure leaves behind, and that every kind of failure has its own code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "plugins/filekeystore/FileKeyStorageManager.h"
#include "support/CodeOf.h"
#include "support/VectorFile.h"

namespace tavrpki::filekeystore {
namespace {

using test::CodeOf;
using Bytes = std::vector<std::uint8_t>;
using Snapshot = std::map<std::string, Bytes>;

// Every file of a directory, hidden ones included, with its content.
Snapshot Take(const std::string& directory) {
  Snapshot files;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    files[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
  return files;
}

unsigned Mode(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

const Bytes kOldKeys(250, 0x11), kNewKeys(260, 0x22);

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TAVRPKI_KEYSTORE_ITERATIONS", "2", 1);
    char pattern[] = "/tmp/filekeystore-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_directory = m_root + "/keys";
    ASSERT_EQ(::mkdir(m_directory.c_str(), 0700), 0);
    m_manager.LoadStorage(m_directory.c_str());
  }
  void TearDown() override {
    SetWriteProbeForTesting(nullptr);
    ::chmod(m_directory.c_str(), 0700);
    std::filesystem::remove_all(m_root);
  }

  void Save(const char* name, const Bytes& keys, const char* password, const char* description = "") {
    m_manager.SaveKeyWithText(name, description, password, keys.data(), static_cast<unsigned long>(keys.size()), 0);
  }

  Bytes Load(const char* name, const char* password) {
    unsigned long length = 0;
    m_manager.LoadKey(name, password, nullptr, &length, 0);
    Bytes keys(length);
    m_manager.LoadKey(name, password, keys.data(), &length, 0);
    keys.resize(length);
    return keys;
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(m_directory + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string Description(const char* name) {
    unsigned long length = 0;
    m_manager.GetKeyDescription(name, nullptr, &length, 0);
    std::string text(length, '?');
    m_manager.GetKeyDescription(name, text.data(), &length, 0);
    return text;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    m_manager.EnumerateKeys(&names, [](void* context, const char* name) {
      static_cast<std::vector<std::string>*>(context)->push_back(name);
      return 1;
    }, 0);
    return names;
  }

  std::string m_root;
  std::string m_directory;
  FileKeyStorageManager m_manager;
};

TEST_F(Storage, SavesListsDescribesAndDeletes) {
  const char* cyrillic = "\xEA\xEB\xFE\xF7";  // "ключ" in Windows-1251
  Save("alice", kOldKeys, "pw1", "Alice's signing key");
  Save(cyrillic, kNewKeys, "pw2");
  Save(".hidden/name", kOldKeys, "pw3");

  EXPECT_EQ(Names(), (std::vector<std::string>{".hidden/name", "alice", cyrillic}));
  EXPECT_EQ(Load("alice", "pw1"), kOldKeys);
  EXPECT_EQ(Load(cyrillic, "pw2"), kNewKeys);
  EXPECT_EQ(Load(".hidden/name", "pw3"), kOldKeys);
  EXPECT_EQ(m_manager.KeyExists("alice", 0), 1);
  EXPECT_EQ(m_manager.KeyExists("bob", 0), 0);

  EXPECT_EQ(Description("alice"), std::string("Alice's signing key") + '\0');
  EXPECT_EQ(Take(m_directory).count("%2Ehidden%2Fname.key"), 1u);  // the names are escaped
  EXPECT_EQ(Mode(m_directory + "/alice.key"), 0600u);

  m_manager.DeleteKey("alice", 0);
  EXPECT_EQ(m_manager.KeyExists("alice", 0), 0);
  EXPECT_EQ(CodeOf([&] { m_manager.DeleteKey("alice", 0); }), 30012u);
}

TEST_F(Storage, FailuresHaveDistinctCodesAndChangeNothing) {
  Save("good", kOldKeys, "pw");
  const auto container = Take(m_directory)["good.key"];
  auto flipped = container;
  flipped[150] ^= 0x40;
  WriteFile("truncated.key", Bytes(container.begin(), container.begin() + 100));
  WriteFile("flipped.key", flipped);
  std::ofstream(m_directory + "/foreign.key") << "-----BEGIN PRIVATE KEY-----\n";
  const Snapshot before = Take(m_directory);
  const struct {
    const char* name;
    const char* password;
    unsigned long code;
  } cases[] = {
      {"good", "bad", 30013}, {"truncated", "pw", 30014}, {"flipped", "pw", 30014},
      {"foreign", "pw", 30015}, {"absent", "pw", 30012},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { Load(c.name, c.password); }), c.code) << c.name;
    EXPECT_EQ(CodeOf([&] { m_manager.ChangePassword(c.name, c.password, "other", 0); }), c.code) << c.name;
  }
  EXPECT_EQ(CodeOf([&] { Description("flipped"); }), 30014u);
  EXPECT_EQ(Take(m_directory), before);

  FileKeyStorageManager other;
  const std::string missing = m_root + "/no-such-directory";
  EXPECT_EQ(CodeOf([&] { other.LoadStorage(missing.c_str()); }), 30010u);
  EXPECT_EQ(CodeOf([&] { other.LoadStorage((m_directory + "/good.key").c_str()); }), 30010u);
  EXPECT_NE(::access(missing.c_str(), F_OK), 0);  // not created
}

TEST_F(Storage, SavingAgainAndChangingThePasswordReplaceTheContainer) {
  Save("k", kOldKeys, "old", "first");
  Save("k", kNewKeys, "new", "second");
  EXPECT_EQ(Load("k", "new"), kNewKeys);
  EXPECT_EQ(CodeOf([&] { Load("k", "old"); }), 30013u);
  m_manager.ChangePassword("k", "new", "newer", 0);
  EXPECT_EQ(Load("k", "newer"), kNewKeys);
  EXPECT_EQ(CodeOf([&] { Load("k", "new"); }), 30013u);
  EXPECT_EQ(Description("k"), std::string("second") + '\0');
  EXPECT_EQ(Take(m_directory).size(), 1u);  // no temporary file left over
  // A short buffer gets the length.
  Bytes small(10);
  unsigned long length = static_cast<unsigned long>(small.size());
  EXPECT_EQ(CodeOf([&] { m_manager.LoadKey("k", "newer", small.data(), &length, 0); }), 30022u);
  EXPECT_EQ(length, kNewKeys.size());
}

// Runs `body` in a child process and answers its exit status.
template <class Body>
int InChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

bool ExitedWithZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST_F(Storage, ReadOnlyStorageRefusesWritesAndKeepsItsContent) {
  Save("k", kOldKeys, "pw");
  const Snapshot before = Take(m_directory);
  ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(m_directory.c_str(), 0555), 0);
  const int status = InChild([&] {
    // Root writes anywhere: drop to an unprivileged user for the refusal to show.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 98;
    FileKeyStorageManager manager;
    manager.LoadStorage(m_directory.c_str());
    const auto save = CodeOf([&] { manager.SaveKey("k", "pw", kNewKeys.data(), 260, 0); });
    return save == 30011 && CodeOf([&] { manager.DeleteKey("k", 0); }) == 30011 ? 0 : 1;
  });
  EXPECT_TRUE(ExitedWithZero(status)) << status;
  EXPECT_EQ(Take(m_directory), before);
}

TEST_F(Storage, WriterKilledHalfwayLeavesTheOldContainer) {
  Save("k", kOldKeys, "old");
  const auto old = Take(m_directory)["k.key"];
  const int status = InChild([&] {
    SetWriteProbeForTesting([](std::size_t, std::size_t) -> bool { ::raise(SIGKILL); return true; });
    Save("k", kNewKeys, "new");
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(Take(m_directory)["k.key"], old);
  EXPECT_EQ(Load("k", "old"), kOldKeys);
  EXPECT_EQ(Names(), std::vector<std::string>{"k"});  // the half-written file is not a key

  // The next save of "k" removes the dead writer's file once it is old enough, and
  // nothing else: not a writer that may still be at work, not another key's.
  Snapshot leftovers = Take(m_directory);
  leftovers.erase("k.key");
  ASSERT_EQ(leftovers.size(), 1u);
  const std::string dead = leftovers.begin()->first, busy = ".k.key.Busy42", otherKey = ".j.key.Old123",
                    lookalike = ".k.key.Old1234";
  for (const std::string& name : {busy, otherKey, lookalike}) std::ofstream(m_directory + "/" + name) << "x";
  for (const std::string& name : {dead, otherKey, lookalike}) {
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_directory + "/" + name).c_str(), hourAgo, 0), 0);
  }
  Save("k", kNewKeys, "new");
  const Snapshot after = Take(m_directory);
  EXPECT_EQ(after.count(dead), 0u);
  for (const std::string& name : {busy, otherKey, lookalike}) EXPECT_EQ(after.count(name), 1u) << name;
  EXPECT_EQ(Load("k", "new"), kNewKeys);
}

TEST_F(Storage, FailedWriteLeavesTheOldContainerAndNoDebris) {
  Save("k", kOldKeys, "old");
  const Snapshot before = Take(m_directory);
  SetWriteProbeForTesting([](std::size_t, std::size_t) { return false; });
  EXPECT_EQ(CodeOf([&] { Save("k", kNewKeys, "new"); }), 30018u);
  EXPECT_EQ(CodeOf([&] { m_manager.ChangePassword("k", "old", "new", 0); }), 30018u);
  EXPECT_EQ(Take(m_directory), before);
}

TEST_F(Storage, InteractiveCallsWithoutATerminalFailClearly) {
  Save("k", kOldKeys, "pw");
  const Snapshot before = Take(m_directory);
  const int status = InChild([&] {
    ::setsid();  // a new session has no controlling terminal
    unsigned long length = 1000;
    Bytes keys(length);
    const auto load = CodeOf([&] { m_manager.LoadKeyInteractive("k", keys.data(), &length, 0); });
    return load == 30020 && CodeOf([&] { m_manager.ChangePasswordInteractive("k", 0); }) == 30020 ? 0 : 1;
  });
  EXPECT_TRUE(ExitedWithZero(status)) << status;
  EXPECT_EQ(Take(m_directory), before);
}

TEST_F(Storage, DefaultStorageFollowsXdgAndIsCreatedPrivate) {
  const std::string dataHome = m_root + "/data";
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  FileKeyStorageManager manager;
  char name[4096];
  unsigned long length = 4095;
  manager.GetDefaultStorage(name, &length);
  EXPECT_STREQ(name, (dataHome + "/tavr-pki/keys").c_str());
  EXPECT_EQ(manager.KeyExists("k", 0), 0);  // listing a storage that is not there yet is no error
  manager.SaveKey("k", "pw", kOldKeys.data(), 250, 0);
  EXPECT_EQ(Mode(dataHome + "/tavr-pki/keys"), 0700u);
  ::unsetenv("XDG_DATA_HOME");
}

TEST(KeyNames, MapToFileNamesAndBack) {
  for (const test::Vector& v : test::ReadVectorFile("filekeystore/key-names.vec")) {
    SCOPED_TRACE(v.Where());
    const Bytes bytes = v.Has("Key") ? v.Bytes("Key") : Bytes{};
    const std::string key(bytes.begin(), bytes.end());
    EXPECT_EQ(KeyOfFileName(v.Get("File")), key);
    EXPECT_EQ(key.empty() ? v.Get("File") : FileNameOfKey(key), v.Get("File"));
  }
  EXPECT_EQ(CodeOf([] { FileNameOfKey(""); }), 30017u);
  EXPECT_EQ(CodeOf([] { FileNameOfKey(std::string(100, '\xFF')); }), 30017u);
}

}  // namespace
}  // namespace tavrpki::filekeystore
