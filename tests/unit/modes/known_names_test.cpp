#include "modes/known_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Names that fill and overflow the blocks the bytes are kept in, in no sorted order: one
// longer than a block, small ones after it, and names that are prefixes of each other.
TEST(KnownNames, HoldsEveryNameAddedAndNoOther)
{
    std::vector<std::string> added = {"b", "", "a/b", "a"};
    for (int i = 0; i < 40000; ++i)
        added.push_back("dir/" + std::to_string(i * 7919 % 40000) + ".dat");  // about 600 KiB
    added.push_back(std::string(3 << 20, 'x'));
    added.push_back("after the long one");
    for (int i = 0; i < 40000; ++i)
        added.push_back("later/" + std::to_string(i));
    modes::known_names known;
    for (const std::string& name : added)
        known.add(name);
    known.sort();
    for (const std::string& name : added)
        EXPECT_TRUE(known.contains(name)) << name.substr(0, 40);
    for (const std::string& absent :
         {std::string("a/"), std::string("dir/40000.dat"), std::string(3 << 20, 'y'), std::string("later/x"),
          std::string("c"), std::string("b\0", 2)})
        EXPECT_FALSE(known.contains(absent)) << absent.substr(0, 40);
}

// A search starts where the last one ended: asked in order, backwards, or jumping about,
// with names that are not there on either side of every one that is, each answer is the
// same as a plain search's.
TEST(KnownNames, AnswersAlikeInAnyOrderOfAsking)
{
    modes::known_names known;
    std::vector<std::string> held, asked;
    for (int i = 0; i < 3000; ++i) {
        held.push_back("n/" + std::to_string(100000 + 2 * i));
        known.add(held.back());
    }
    known.sort();
    for (int i = -3; i < 6003; ++i)
        asked.push_back("n/" + std::to_string(100000 + i));
    asked.push_back("");
    asked.push_back("z");
    const auto expected = [&](const std::string& name) {
        return std::find(held.begin(), held.end(), name) != held.end();
    };
    std::vector<std::string> backwards(asked.rbegin(), asked.rend()), jumping;
    for (std::size_t i = 0; i < asked.size(); ++i)
        jumping.push_back(asked[i * 2741 % asked.size()]);
    for (const auto* order : {&asked, &backwards, &jumping})
        for (const std::string& name : *order)
            EXPECT_EQ(known.contains(name), expected(name)) << name;
}

}  // namespace
