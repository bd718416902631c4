// The signed-library cache: its limits by setting, lookups that count uses
// and serve only content of the asked digest, the recount, eviction to 60
// per cent of the limit oldest first, the subfolder kept between starts and
// sizes that a full volume cannot empty.

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "player/core/player/PlatformGlobals.h"
#include "player/storage/cache/CrossDomainCache.h"
#include "player/storage/settings/SettingsManager.h"
#include "player/storage/shared/StorageFixture.h"

namespace coreplayer {
namespace {

namespace fs = std::filesystem;

class CacheGlobals : public PlatformGlobals {
protected:
    // The cache is tested without a player, so there is none to construct; the tests only set
    // fields of these globals.
    CorePlayer* constructPlatformPlayer(TVgc::GC*) override { return nullptr; }
};

CrossDomainCache::Digest digestOf(const std::string& content)
{
    CrossDomainCache::Digest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest.data());
    return digest;
}

// The file name of a library without its extension: the first 20 of the digest's 32 bytes as 40
// upper-case hex digits, high half first, so that byte 0xAB gives "AB".
std::string stemOf(const CrossDomainCache::Digest& digest)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string stem;
    for (size_t i = 0; i < 20; ++i) {
        stem += kDigits[digest[i] >> 4];
        stem += kDigits[digest[i] & 15];
    }
    return stem;
}

// A field counts only when a NUL ends it. Empty fields are kept, but text after the last NUL is
// dropped, so a record cut short shows as too few fields.
std::vector<std::string> fieldsOf(const std::string& record)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(record.substr(start, end - start));
    return fields;
}

class CacheFixture : public StorageFixture {
protected:
    // Built at first use, so that a test can change globals and settings beforehand, and built
    // anew after made.reset(), which stands for another start of the player.
    CrossDomainCache& cache()
    {
        if (!made)
            made.emplace(files, globals, settings);
        return *made;
    }
    fs::path folder() { return cache().folder(); }
    // A library of the content, its digest answered.
    CrossDomainCache::Digest addLibrary(const std::string& content)
    {
        // Named by its own digest, so a lookup accepts it. No use record is written; the first
        // lookup makes that.
        const CrossDomainCache::Digest digest = digestOf(content);
        writeWholeFile(folder() / (stemOf(digest) + ".swz"), content);
        return digest;
    }
    fs::path cacheParent() { return container.root / "tmp/.kelvane/Zephyl_Player/AssetCache"; }

    CacheGlobals globals;
    SettingsManager settings{policyHost, false};
    // Declared last, so that the cache is destroyed before the globals and settings it was made
    // from.
    std::optional<CrossDomainCache> made;
};

TEST_F(CacheFixture, LimitsComeFromTheAdministratorOrThePlayersSetting)
{
    // The administrator's value is in megabytes and wins over the player's kilobytes: 5 gives 5 *
    // 1048576 = 5242880 with or without the 100. Of 0x1003 only the 3 counts, giving 3145728. With
    // neither value the limit is 20 MB, and disabled local reading makes it 0 whatever is set.
    const struct {
        std::optional<int32_t> assetCacheMegabytes;
        std::optional<int32_t> playerKilobytes;
        bool localFileReadDisable;
        int64_t limit;
    } cases[] = {
        {5, std::nullopt, false, 5242880},
        {5, 100, false, 5242880},
        {0x1003, std::nullopt, false, 3145728},
        {std::nullopt, 100, false, 102400},
        {std::nullopt, std::nullopt, false, 20971520},
        {5, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        globals.settings.assetCacheSizeGiven = c.assetCacheMegabytes.has_value();
        globals.settings.assetCacheSizeMB = c.assetCacheMegabytes.value_or(0);
        globals.localFileReadDisable = c.localFileReadDisable;
        // Forgets the kilobytes set by an earlier case; otherwise the 100 of the fourth case would
        // still stand in the fifth, which expects the default.
        settings.releaseValues();
        if (c.playerKilobytes)
            settings.setInt("secureCrossDomainCacheSize", *c.playerKilobytes);
        // The same cache object serves all cases, so the limit must follow the settings at each
        // call and not be kept from the first.
        EXPECT_EQ(cache().cacheLimit(), c.limit) << c.assetCacheMegabytes.value_or(-1) << " " << c.playerKilobytes.value_or(-1);
    }
}

TEST_F(CacheFixture, LookupsCountUsesAndServeOnlyTheAskedContent)
{
    const CrossDomainCache::Digest digest = addLibrary("library bytes");
    const fs::path record = folder() / (stemOf(digest) + ".heu");
    const std::optional<std::string> path = cache().lookupLibrary(digest, "http://a.example");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder() / (stemOf(digest) + ".swz")).string());
    std::vector<std::string> fields = fieldsOf(wholeFile(record));
    // A full record holds the shared mark, the time of last use, the use count, the library's
    // whole digest as 64 hex digits and the digest of the origin that asked.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "0");
    EXPECT_EQ(fields[2], "1");
    EXPECT_EQ(fields[3].size(), 64u);
    EXPECT_EQ(fields[3].substr(0, 40), stemOf(digest));
    // stemOf gives only 40 digits, so the remainder is taken from the field itself and the
    // comparison covers the first 40.
    EXPECT_EQ(fields[4], stemOf(digestOf("http://a.example")) + fields[4].substr(40));
    const double firstUse = std::stod(fields[1]);

    // Another origin marks the library as shared; the count goes on.
    ASSERT_TRUE(cache().lookupLibrary(digest, "http://b.example"));
    fields = fieldsOf(wholeFile(record));
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[2], "2");
    // Equality is allowed because both lookups can fall within the same tick of the clock.
    EXPECT_GE(std::stod(fields[1]), firstUse);

    // A file whose content is not the digest's, or none at all, is no copy.
    const CrossDomainCache::Digest other = digestOf("other bytes");
    writeWholeFile(folder() / (stemOf(other) + ".swz"), "tampered bytes");
    EXPECT_FALSE(cache().lookupLibrary(other, nullptr));
    // A refused file must not gain a record either, or it would be counted as used.
    EXPECT_FALSE(fs::exists(folder() / (stemOf(other) + ".heu")));
    EXPECT_FALSE(cache().lookupLibrary(digestOf("never cached"), nullptr));

    globals.localFileReadDisable = true;
    // This digest was served twice above and its file is still there, so only the setting can
    // cause the refusal.
    EXPECT_FALSE(cache().lookupLibrary(digest, nullptr));
}

TEST_F(CacheFixture, EvictionFreesTheOldestDownToSixtyPerCent)
{
    globals.settings.assetCacheSizeGiven = true;
    globals.settings.assetCacheSizeMB = 10;
    std::vector<std::string> stems;
    for (int i = 0; i < 12; ++i) {
        // Each library is filled with a different letter, since equal contents would share one
        // digest and so one file.
        const CrossDomainCache::Digest digest = addLibrary(std::string(1048576, char('a' + i)));
        stems.push_back(stemOf(digest));
        // Written newest first, so that the order is the records' own.
        const std::string lastUse = std::to_string(1700000000000LL + (12 - i) * 1000);
        writeWholeFile(folder() / (stems.back() + ".heu"),
            std::string("0\0", 2) + lastUse + std::string("\0", 1) + "3" + std::string("\0", 1));
    }
    // The starting total is 12 MB exactly, without the records. Over the limit of 10485760,
    // trimming aims at 60 per cent, 6291456, which leaves 6291456 to free. The length 9 includes
    // the closing NUL.
    writeWholeFile(folder() / "cacheSize.txt", std::string("12582912\0", 9));
    writeWholeFile(folder() / "stray.tmp", "x");

    // 6 MB to free, 1056768 bytes counted per library and record: six go;
    // the recount charges the new size file a block.
    const int64_t perLibrary = 4096 + 4096 * (1048576 / 4096 + 1);
    const int64_t kept = 6 * perLibrary + 4096;
    EXPECT_EQ(cache().trimToLimit(), kept);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool stays = i < 6;
        EXPECT_EQ(fs::exists(folder() / (stems[i] + ".swz")), stays);
        EXPECT_EQ(fs::exists(folder() / (stems[i] + ".heu")), stays);
    }
    // The recounted total, 6344704, is stored. It lies a little above the 60 per cent mark because
    // the starting total had left out the records.
    EXPECT_EQ(wholeFile(folder() / "cacheSize.txt"), std::to_string(kept) + std::string("\0", 1));
    // Under the limit nothing changes.
    EXPECT_EQ(cache().trimToLimit(), kept);
    // Neither a library nor a record, so eviction passes it over, and kept has no block for it.
    EXPECT_TRUE(fs::exists(folder() / "stray.tmp"));
}

TEST_F(CacheFixture, RecountsChargeTheCachesFilesAsTrimmingDoes)
{
    // A library of 5000 bytes and one of 4096 each take two blocks, their
    // records one each, and the size file one: 5000 bytes with its record
    // counts 12288, and so does 4096.
    const CrossDomainCache::Digest large = addLibrary(std::string(5000, 'x'));
    // The literal is split because "\01" would be read as a single octal escape. The length 6
    // keeps all three NULs.
    writeWholeFile(folder() / (stemOf(large) + ".heu"), std::string("0\0" "1\0" "1\0", 6));
    const CrossDomainCache::Digest even = addLibrary(std::string(4096, 'y'));
    writeWholeFile(folder() / (stemOf(even) + ".heu"), std::string("0\0" "1\0" "1\0", 6));
    addLibrary("no record");
    writeWholeFile(folder() / "unrelated.bin", std::string(100000, 'u'));
    // The last 4096 is the nine-byte library, which is charged one block even without a record.
    // The 100000 bytes of unrelated.bin are not charged at all.
    EXPECT_EQ(cache().currentSize(), 12288 + 12288 + 4096 + 4096);
    EXPECT_EQ(wholeFile(folder() / "cacheSize.txt"), std::string("32768\0", 6));
    // A negative change is allowed: 32768 - 12768 = 20000, which is also stored.
    EXPECT_EQ(cache().addToCacheSize(-12768), 20000);

    // A full volume keeps the old total.
    files.room = 100.0 * 1024 * 1024;
    EXPECT_EQ(cache().addToCacheSize(5), 20005);
    EXPECT_EQ(wholeFile(folder() / "cacheSize.txt"), std::string("20000\0", 6));
}

TEST_F(CacheFixture, TheSizeFileAnswersWithoutAListingAndHoldsSixtyFourBitTotals)
{
    // A recount would charge this library in whole blocks, so getting exactly the numbers below
    // shows that the size file was believed.
    addLibrary("listed only by a recount");
    // The number ends at the first NUL, so "77", a NUL and "99" read as 77. 12345678901 does not
    // fit in 32 bits and must come back whole.
    const struct {
        std::string bytes;
        int64_t size;
    } cases[] = {
        {std::string("123456\0", 7), 123456},
        {std::string("1234567890\0", 11), 1234567890},
        {std::string("12345678901\0", 12), 12345678901},
        {std::string("77\0" "99", 5), 77},
    };
    for (const auto& c : cases) {
        writeWholeFile(folder() / "cacheSize.txt", c.bytes);
        EXPECT_EQ(cache().currentSize(), c.size) << c.size;
    }
    writeWholeFile(folder() / "cacheSize.txt", std::string("4294967295\0", 11));
    // 4294967295 + 4096; a 32-bit total would wrap round to 4095.
    EXPECT_EQ(cache().addToCacheSize(4096), 4294971391) << "past 32 bits";
}

TEST_F(CacheFixture, EntryRecordsComeInListingOrderAndShortRecordsArePassedOver)
{
    EXPECT_TRUE(cache().readEntryRecords(true).empty()) << "an empty folder";
    const std::string nul(1, '\0');
    const std::string digest(64, 'A');
    // A record needs three fields ended by NULs. Number 5 has them and is read without a digest; 6
    // has two, 7 lacks the NUL after its third, and 8 is empty. In the last use a fraction is cut
    // off, 1234.5 giving 1234, and an empty or non-numeric text gives 0.
    const struct {
        const char* stem;
        std::string bytes;
        double lastUse;
        int64_t useCount;
        bool read;
        bool marked;
    } records[] = {
        {"1", "0" + nul + "1234.5" + nul + "7" + nul + digest + nul, 1234, 7, true, false},
        {"2", "0" + nul + nul + "2" + nul + digest + nul, 0, 2, true, false},
        {"3", "0" + nul + "x12" + nul + "2" + nul + digest + nul, 0, 2, true, false},
        {"4", "1" + nul + "99" + nul + "5" + nul + digest + nul, 99, 5, true, true},
        {"5", "0" + nul + "55" + nul + "9" + nul, 55, 9, true, false},
        {"6", "0" + nul + "55" + nul, 0, 0, false, false},
        {"7", "0" + nul + "55" + nul + "9", 0, 0, false, false},
        {"8", "", 0, 0, false, false},
    };
    std::map<std::string, size_t> byStem;
    for (size_t i = 0; i < std::size(records); ++i) {
        // 39 letters and one digit make the 40 characters of a real stem, and the digit leads back
        // to the table row.
        const std::string stem = std::string(39, 'B') + records[i].stem;
        writeWholeFile(folder() / (stem + ".heu"), records[i].bytes);
        byStem[stem] = i;
    }
    // A first field of "1" marks a record, as number 4 is. It is left out unless asked for, which
    // gives four entries or five.
    for (const bool includeMarked : {false, true}) {
        std::set<size_t> seen;
        for (const CrossDomainCache::Entry& entry : cache().readEntryRecords(includeMarked)) {
            ASSERT_TRUE(byStem.count(entry.stem)) << entry.stem;
            const auto& record = records[byStem[entry.stem]];
            EXPECT_EQ(entry.lastUse, record.lastUse) << record.stem;
            EXPECT_EQ(entry.useCount, record.useCount) << record.stem;
            EXPECT_TRUE(record.read) << record.stem << " is too short to be read";
            EXPECT_TRUE(includeMarked || !record.marked) << record.stem;
            // Seen rows go into a set, so an entry answered twice could not make up for a missing
            // one.
            seen.insert(byStem[entry.stem]);
        }
        EXPECT_EQ(seen.size(), includeMarked ? 5u : 4u);
    }
}

TEST_F(CacheFixture, ThousandsOfRecordsKeepTheListingsOrder)
{
    const std::string nul(1, '\0');
    for (int i = 0; i < 2001; ++i) {
        char stem[41];
        std::snprintf(stem, sizeof stem, "%040d", i);
        // The last use repeats the number in the file name, so that the reading below can tell
        // whether each stem came with its own record.
        writeWholeFile(folder() / (std::string(stem) + ".heu"),
            "0" + nul + std::to_string(i) + nul + "1" + nul + std::string(64, 'C') + nul);
    }
    // The judge is the directory's own order, as the system lists it.
    std::vector<std::string> listed;
    // Nothing is written between this listing and the cache's own, so both should meet the files
    // in the same order.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        // 40 characters of stem and 4 of ".heu"; other files in the folder are ignored.
        if (name.size() == 44 && name.ends_with(".heu"))
            listed.push_back(name.substr(0, 40));
    }
    std::vector<std::string> read;
    for (const CrossDomainCache::Entry& entry : cache().readEntryRecords(false)) {
        EXPECT_EQ(entry.lastUse, std::stod(entry.stem)) << entry.stem;
        read.push_back(entry.stem);
    }
    EXPECT_EQ(read.size(), 2001u);
    // Compared as sequences: a sorted result, or one joined out of order, fails even with all 2001
    // records present.
    EXPECT_EQ(read, listed);
}

TEST_F(CacheFixture, TheSubfolderOfEightCharactersIsKept)
{
    // Only a name of exactly eight characters is taken over. With seven or nine there is nothing
    // to reuse, so a new folder is drawn beside them.
    const struct {
        std::vector<std::string> existing;
        std::optional<std::string> chosen;  // none: a new one is drawn
    } cases[] = {
        {{}, std::nullopt},
        {{"ABCDEFGH"}, "ABCDEFGH"},
        {{"ABCDEFG", "ABCDEFGHJ"}, std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove_all(cacheParent());
        for (const std::string& name : c.existing)
            fs::create_directories(cacheParent() / name);
        // Drops the cache of the previous case, which had already settled on its folder, so that
        // the next call searches again.
        made.reset();
        const std::string name = fs::path(cache().folder()).filename().string();
        EXPECT_EQ(name.size(), 8u);
        if (c.chosen)
            EXPECT_EQ(name, *c.chosen);
        else
            EXPECT_EQ(std::count(c.existing.begin(), c.existing.end(), name), 0);
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos);
        // A second start has to find the folder that the first one chose or drew, or its libraries
        // would be lost to it.
        made.reset();
        EXPECT_EQ(fs::path(cache().folder()).filename().string(), name);
    }
    // Only the owner may read, write or enter the tmp folder that holds the cache.
    EXPECT_EQ(fs::status(container.root / "tmp").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The use count of a record; 0 when there is none yet.
int64_t countIn(const fs::path& record)
{
    // A record with fewer than three ended fields also gives 0, so the polling below never
    // converts a missing count.
    const std::vector<std::string> fields = fieldsOf(wholeFile(record));
    return fields.size() > 2 ? std::stoll(fields[2]) : 0;
}

// Kills a counting process at random moments and checks that the record left behind is whole and
// that its count has not gone back.
TEST_F(CacheFixture, RecordsSurviveKills)
{
    const CrossDomainCache::Digest digest = addLibrary("library bytes");
    // Asking for the folder builds the cache before the first fork, so all children work on the
    // same folder and record.
    const fs::path record = folder() / (stemOf(digest) + ".heu");
    // A fixed seed repeats the same sequence of random numbers from run to run, though the exact
    // moment of each kill still varies.
    std::mt19937 random(112);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int round = 0;
    int64_t lastCount = 0;
    // Stops after 200 rounds or about a minute; a slow machine may do fewer, but at least 20 are
    // asked for below.
    for (; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // The child counts uses until it is killed.
            for (;;)
                cache().lookupLibrary(digest, round % 2 ? "http://a.example" : "http://b.example");
        }
        // Kill it while it counts: after its first record of this run.
        const auto started = std::chrono::steady_clock::now();
        // Waits until the count passes the last round's, which proves that this child has begun
        // writing. The ten seconds keep a child that never counts from hanging the test.
        while (countIn(record) <= lastCount && std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // Up to 20 ms more, so that the kills fall at different points of a lookup and its record
        // writing.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // The child must be gone before the record is read, so that nothing changes it during the
        // checks.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const std::vector<std::string> fields = fieldsOf(wholeFile(record));
        // All five fields must be there and ended, so a record caught half written fails here.
        ASSERT_EQ(fields.size(), 5u) << round;
        ASSERT_EQ(fields[3].substr(0, 40), stemOf(digest)) << round;
        const int64_t count = std::stoll(fields[2]);
        // Counts build on those of earlier children; a record lost and begun again would start low
        // and show here.
        ASSERT_GE(count, lastCount) << round;
        lastCount = count;
    }
    RecordProperty("rounds", round);
    EXPECT_GE(round, 20);
    EXPECT_GT(lastCount, 0);
}

} // namespace
} // namespace coreplayer
