// The file key storage: the container codec (round trips, and each kind of bad input
// told apart: damaged, foreign, wrong password, unknown version) and the storage
// manager over a real directory (what reaches the disk, what a failure leaves
// behind, and that every kind of failure has its own code).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>

#include "gostcrypto/DkeNo1.h"
#include "gostcrypto/HashEngine.h"
#include "gostcrypto/SCryptoEngine.h"
#include "plugins/filekeystore/Container.h"
#include "plugins/filekeystore/FileKeyStorageManager.h"
#include "support/CodeOf.h"
#include "support/VectorFile.h"

namespace tavrpki::filekeystore {
namespace {

using test::CodeOf;
using Bytes = std::vector<std::uint8_t>;

Bytes Keys(std::size_t size) {
  Bytes keys(size);
  for (std::size_t i = 0; i < size; ++i) keys[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return keys;
}

Bytes Seal(std::span<const std::uint8_t> keys, std::string_view description, std::string_view password,
           std::uint8_t saltSeed = 0) {
  std::array<std::uint8_t, kSaltSize> salt{};
  std::iota(salt.begin(), salt.end(), saltSeed);
  const std::array<std::uint8_t, kIvSize> iv{1, 2, 3, 4, 5, 6, 7, 8};
  return SealContainer(keys, description, password, SealSettings{3, salt, iv}, "k");
}

bool SameKeys(const Bytes& expected, const SecretVector& opened) {
  return std::equal(expected.begin(), expected.end(), opened.data(), opened.data() + opened.size());
}

TEST(Container, RoundTripsAndRefusesWrongPasswordsAndOversizedKeys) {
  const struct {
    std::size_t keySize;
    std::string description;
    std::string password;
  } cases[] = {
      {1, "", "p"},
      {8, "one block", "\xEF\xE0\xF0\xEE\xEB\xFC"},         // Windows-1251 text
      {9, std::string(1000, 'd'), std::string(100, 'x')},  // a password longer than the HMAC block
      {1283, "\xCA\xEB\xFE\xF7 \xEF\xB3\xE4\xEF\xE8\xF1\xF3", "pw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keySize);
    const Bytes keys = Keys(c.keySize), container = Seal(keys, c.description, c.password);
    EXPECT_EQ(KeysSize(container, "k"), keys.size());
    EXPECT_EQ(ReadDescription(container, "k"), c.description);
    EXPECT_TRUE(SameKeys(keys, OpenContainer(container, c.password, "k")));
    for (const std::string& wrong : {c.password + " ", c.password.substr(1), std::string("P") + c.password})
      EXPECT_EQ(CodeOf([&] { OpenContainer(container, wrong, "k"); }), 30013u) << wrong;
    // Encrypted: no block of the keys appears in the file as it is.
    const auto firstBlock = keys.begin() + std::min<std::ptrdiff_t>(8, std::ssize(keys));
    EXPECT_EQ(std::search(container.begin(), container.end(), keys.begin(), firstBlock) == container.end(),
              keys.size() >= 8);
  }
  // A fresh salt gives unrelated ciphertext.
  const Bytes a = Seal(Keys(64), "", "pw", 0), b = Seal(Keys(64), "", "pw", 1);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_LT(std::inner_product(a.begin() + 96, a.end(), b.begin() + 96, 0, std::plus<>(), std::equal_to<>()), 8);
  // What the format cannot hold is refused.
  EXPECT_EQ(CodeOf([&] { Seal({}, "", "pw"); }), 30024u);
  EXPECT_EQ(CodeOf([&] { Seal(Bytes(kMaxPayload + 1), "", "pw"); }), 30025u);
}

// Every truncation is damaged; every flipped byte is foreign (the magic) or damaged,
// never a wrong password.
TEST(Container, EveryTruncationAndFlippedByteIsDamagedOrForeign) {
  const Bytes container = Seal(Keys(40), "description", "pw");
  for (std::size_t at = 0; at < container.size(); ++at) {
    const std::span<const std::uint8_t> cut(container.data(), at);
    EXPECT_EQ(CodeOf([&] { OpenContainer(cut, "pw", "k"); }), 30014u) << at;
    EXPECT_EQ(CodeOf([&] { ReadDescription(cut, "k"); }), 30014u) << at;
    Bytes changed = container;
    changed[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
    EXPECT_EQ(CodeOf([&] { OpenContainer(changed, "pw", "k"); }), at < 8 ? 30015u : 30014u) << at;
  }
}

TEST(Container, ChangedFieldsAndForeignFilesHaveTheirCodes) {
  const Bytes container = Seal(Keys(40), "description", "pw");
  for (const test::Vector& v : test::ReadVectorFile("filekeystore/container-damage.vec")) {
    SCOPED_TRACE(v.Where() + " " + v.Get("What"));
    Bytes changed = v.Has("Bytes") ? v.Bytes("Bytes") : container;
    if (v.Has("At")) {
      const long at = std::stol(v.Get("At")), offset = at < 0 ? static_cast<long>(changed.size()) + at : at;
      const Bytes value = v.Has("Xor") ? v.Bytes("Xor") : v.Bytes("Set");
      for (std::size_t i = 0; i < value.size(); ++i)
        changed[offset + i] = v.Has("Xor") ? changed[offset + i] ^ value[i] : value[value.size() - 1 - i];
      gostcrypto::HashEngine checksum(gostcrypto::kDkeNo1.data(), nullptr);  // recomputed, as on purpose
      checksum.CalculateHash(changed.data(), changed.size() - 32);
      checksum.Done(changed.data() + changed.size() - 32);
    }
    EXPECT_EQ(CodeOf([&] { OpenContainer(changed, "pw", "k"); }), std::stoul(v.Get("Code")));
    v.ExpectAllUsed();
  }
}

// A container written by the first version of this code must keep opening, and
// sealing the same keys with its salt, vector and count must give it back byte
// for byte (the sample was sealed with the table-based CFB encryption).
TEST(Container, ReadsAndRewritesTheVersionOneSample) {
  const Bytes container = test::ReadFileBytes(test::DataPath("filekeystore/v1-sample.key"));
  EXPECT_EQ(ReadDescription(container, "k"), "sample key for the format test");
  const SecretVector opened = OpenContainer(container, "sample password", "k");
  EXPECT_EQ(opened.size(), 300u);
  EXPECT_TRUE(SameKeys(Keys(300), opened));

  ASSERT_GT(container.size(), 96u);
  const std::uint32_t iterations = container[12] | container[13] << 8 | container[14] << 16 | container[15] << 24;
  const std::span<const std::uint8_t, kSaltSize> salt(container.data() + 16, kSaltSize);
  const std::span<const std::uint8_t, kIvSize> iv(container.data() + 48, kIvSize);
  EXPECT_EQ(SealContainer(Keys(300), "sample key for the format test", "sample password",
                          SealSettings{iterations, salt, iv}, "k"),
            container);
}

// Sealing computes CFB encryption its own way (one decryption per block); it must
// agree with the engine's CFB encryption at every length, partial blocks included.
TEST(Container, SealingCfbIsTheEnginesCfbEncryption) {
  std::array<std::uint8_t, 32> key{};
  std::iota(key.begin(), key.end(), 0x5A);
  const std::array<std::uint8_t, kIvSize> iv{0xF1, 0x02, 0xE3, 0x04, 0xD5, 0x06, 0xC7, 0x08};
  for (std::size_t size = 1; size <= 41; ++size) {
    const Bytes plain = Keys(size);
    Bytes padded(plain);
    padded.resize((size + 7) / 8 * 8);
    gostcrypto::SCryptoEngine engine(gostcrypto::kDkeNo1.data(), true, gostcrypto::kGammingFeedback, key.data(),
                                     iv.data());
    engine.makeTransform(padded.data(), padded.data(), padded.size() / 8);
    padded.resize(size);
    Bytes sealed(size);
    SealingCfb(key, iv, plain, sealed);
    EXPECT_EQ(sealed, padded) << size;
  }
}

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

  std::string m_root, m_directory;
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
  // Damaged and foreign files (each kind is the codec's to tell apart, above).
  std::ofstream(m_directory + "/damaged.key", std::ios::binary)
      .write(reinterpret_cast<const char*>(container.data()), 100);
  std::ofstream(m_directory + "/foreign.key") << "-----BEGIN PRIVATE KEY-----\n";
  const Snapshot before = Take(m_directory);
  const struct {
    const char* name;
    const char* password;
    unsigned long code;
  } cases[] = {
      {"good", "bad", 30013}, {"damaged", "pw", 30014}, {"foreign", "pw", 30015}, {"absent", "pw", 30012},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { Load(c.name, c.password); }), c.code) << c.name;
    EXPECT_EQ(CodeOf([&] { m_manager.ChangePassword(c.name, c.password, "other", 0); }), c.code) << c.name;
  }
  EXPECT_EQ(CodeOf([&] { Description("damaged"); }), 30014u);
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
    try {
      ::_exit(body());
    } catch (...) {
      ::_exit(99);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

bool ExitedWithZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Each child must exit with 0: without a terminal the interactive calls fail
// clearly; in a read-only storage writes are refused. Neither changes a file.
TEST_F(Storage, InteractiveCallsAndReadOnlyStorageRefuseInAChild) {
  Save("k", kOldKeys, "pw");
  const Snapshot before = Take(m_directory);
  const int interactive = InChild([&] {
    ::setsid();  // a new session has no controlling terminal
    unsigned long length = 1000;
    Bytes keys(length);
    const auto load = CodeOf([&] { m_manager.LoadKeyInteractive("k", keys.data(), &length, 0); });
    return load == 30020 && CodeOf([&] { m_manager.ChangePasswordInteractive("k", 0); }) == 30020 ? 0 : 1;
  });
  ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(m_directory.c_str(), 0555), 0);
  const int readOnly = InChild([&] {
    // Root writes anywhere: drop to an unprivileged user for the refusal to show.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 98;
    FileKeyStorageManager manager;
    manager.LoadStorage(m_directory.c_str());
    const auto save = CodeOf([&] { manager.SaveKey("k", "pw", kNewKeys.data(), 260, 0); });
    return save == 30011 && CodeOf([&] { manager.DeleteKey("k", 0); }) == 30011 ? 0 : 1;
  });
  EXPECT_TRUE(ExitedWithZero(interactive)) << interactive;
  EXPECT_TRUE(ExitedWithZero(readOnly)) << readOnly;
  EXPECT_EQ(Take(m_directory), before);
}

TEST_F(Storage, KilledOrFailedWritersLeaveTheOldContainer) {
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

  // The next save of any key removes dead writers' files once they are old
  // enough, and nothing else: not a writer that may still be at work, nor any
  // file that is not a temporary of a key.
  Snapshot leftovers = Take(m_directory);
  leftovers.erase("k.key");
  ASSERT_EQ(leftovers.size(), 1u);
  struct Leftover {
    std::string name;
    bool old, removed;
  };
  std::vector<Leftover> files{{leftovers.begin()->first, true, true}};  // the killed writer of "k"
  for (const test::Vector& v : test::ReadVectorFile("filekeystore/leftovers.vec"))
    files.push_back({v.Get("Name"), v.Get("Old") == "yes", v.Get("Removed") == "yes"});
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& f : files) {
    const std::string path = m_directory + "/" + f.name;
    if (::access(path.c_str(), F_OK) != 0) std::ofstream(path) << "x";
    EXPECT_TRUE(!f.old || ::utimensat(AT_FDCWD, path.c_str(), hourAgo, 0) == 0) << f.name;
  }
  const std::string oldDirectory = m_directory + "/.d.key.Dir123";  // only regular files go
  ASSERT_EQ(::mkdir(oldDirectory.c_str(), 0700), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, oldDirectory.c_str(), hourAgo, 0), 0);
  Save("other", kNewKeys, "new");
  for (const auto& f : files)
    EXPECT_EQ(::access((m_directory + "/" + f.name).c_str(), F_OK) == 0, !f.removed) << f.name;
  EXPECT_EQ(::access(oldDirectory.c_str(), F_OK), 0);
  ASSERT_EQ(::rmdir(oldDirectory.c_str()), 0);
  Save("k", kNewKeys, "new");
  EXPECT_EQ(Load("k", "new"), kNewKeys);

  // A write that fails leaves the old container and no debris.
  const Snapshot before = Take(m_directory);
  SetWriteProbeForTesting([](std::size_t, std::size_t) { return false; });
  EXPECT_EQ(CodeOf([&] { Save("k", kOldKeys, "old"); }), 30018u);
  EXPECT_EQ(CodeOf([&] { m_manager.ChangePassword("k", "new", "old", 0); }), 30018u);
  EXPECT_EQ(Take(m_directory), before);
}


// Only regular files are keys: a link, a directory or a FIFO under a key's file
// name is neither listed nor opened, and opening a FIFO does not wait for a writer.
TEST_F(Storage, LinksDirectoriesAndFifosAreNotKeys) {
  Save("good", kOldKeys, "pw", "description");
  ASSERT_EQ(::symlink("good.key", (m_directory + "/link.key").c_str()), 0);
  ASSERT_EQ(::symlink((m_root + "/nowhere").c_str(), (m_directory + "/dangling.key").c_str()), 0);
  ASSERT_EQ(::mkdir((m_directory + "/dir.key").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((m_directory + "/fifo.key").c_str(), 0600), 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"good"});
  const int status = InChild([&] {
    ::alarm(10);  // a blocked open ends the child, and the test fails
    int failures = 0;
    for (const char* name : {"link", "dangling", "dir", "fifo"}) {
      failures += m_manager.KeyExists(name, 0) != 0;
      failures += CodeOf([&] { Load(name, "pw"); }) != 30019;
      failures += CodeOf([&] { Description(name); }) != 30019;
    }
    return failures;
  });
  EXPECT_TRUE(ExitedWithZero(status)) << status;
  EXPECT_EQ(Load("good", "pw"), kOldKeys);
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
