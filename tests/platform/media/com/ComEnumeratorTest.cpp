// The enumerator every list of the media platform is walked through: batches, skips, clones.
#include "platform/media/com/ComEnumerator.h"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Runs ComEnumerator over a plain list of numbered tokens, with a small enumerator interface
// declared here. TokenList is the source the template reads from: it answers by position and hands
// out counted references, while the enumerator keeps the current place. A token's number equals
// its position, so the numbers collected by Take show exactly which items a call returned and
// where the next call will start.
struct IToken : IUnknown {
    static constexpr IID kIid = MakeGuid("0C6F1E52-7A4D-4B8E-9C21-5F3A8D2E7B01");
    using BaseInterface = IUnknown;
    virtual int Number() = 0;
};

struct IEnumTokens : IUnknown {
    static constexpr IID kIid = MakeGuid("0C6F1E52-7A4D-4B8E-9C21-5F3A8D2E7B02");
    using BaseInterface = IUnknown;
    virtual HRESULT Next(ULONG count, IToken** tokens, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumTokens** copy) = 0;
};

class Token : public ComObject<IToken> {
public:
    explicit Token(int number) : m_number(number) {}
    int Number() override { return m_number; }

private:
    int m_number;
};

struct TokenList {
    std::vector<ComPtr<IToken>> tokens;

    // The temporary ComPtr adds a reference and detach passes it to the caller, who must release
    // it; the list keeps its own. At or past the end the result is false and *token is left as it
    // was.
    bool Fetch(std::size_t position, IToken** token) const
    {
        if (position >= tokens.size())
            return false;
        *token = ComPtr<IToken>(tokens[position]).detach();
        return true;
    }
    // Tests the same bound as Fetch without creating a reference that somebody would have to
    // release.
    bool Has(std::size_t position) const { return position < tokens.size(); }
};

using TokenEnum = ComEnumerator<IEnumTokens, IToken, TokenList>;

TokenList Tokens(int count)
{
    TokenList list;
    for (int i = 0; i < count; ++i)
        list.tokens.push_back(MakeCom<Token>(i));
    return list;
}

// The numbers of up to count tokens from Next, releasing them; the status goes to *status.
std::vector<int> Take(IEnumTokens* e, ULONG count, HRESULT* status)
{
    std::vector<IToken*> got(count, nullptr);
    ULONG fetched = 0;
    *status = e->Next(count, got.data(), &fetched);
    std::vector<int> numbers;
    // Only the first fetched slots hold tokens; in a short batch the rest are still null and must
    // not be touched.
    for (ULONG i = 0; i < fetched; ++i) {
        numbers.push_back(got[i]->Number());
        got[i]->Release();
    }
    return numbers;
}
} // namespace

TEST(ComEnumerator, NextHandsOutBatchesInOrderEachWithAReferenceOfItsOwn)
{
    TokenList list = Tokens(5);
    const ComPtr<IToken> first = list.tokens[0];
    auto e = MakeCom<TokenEnum>(list);
    // The list, first and the enumerator may all hold this token, so the test compares with a
    // starting count instead of assuming a fixed one.
    const ULONG before = static_cast<Token*>(first.get())->RefCountForTesting();

    IToken* one = nullptr;
    // The fetched count may be left out only when one item is asked for, as the status alone then
    // tells whether it came.
    ASSERT_EQ(e->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(one->Number(), 0);
    EXPECT_EQ(static_cast<Token*>(first.get())->RefCountForTesting(), before + 1);
    one->Release();

    HRESULT status = E_FAIL;
    EXPECT_EQ(Take(e.get(), 3, &status), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(status, S_OK);
    // Token 4 is the last of five, so a request for three gives one item and S_FALSE. A short
    // batch still delivers, and callers must look at the count as well as the status.
    EXPECT_EQ(Take(e.get(), 3, &status), (std::vector<int>{4}));
    EXPECT_EQ(status, S_FALSE);
    EXPECT_EQ(Take(e.get(), 1, &status), std::vector<int>{});
    EXPECT_EQ(status, S_FALSE);
}

TEST(ComEnumerator, SkipStopsAtTheEndAndResetStartsAgain)
{
    auto e = MakeCom<TokenEnum>(Tokens(4));
    HRESULT status = E_FAIL;
    EXPECT_EQ(e->Skip(2), S_OK);
    EXPECT_EQ(Take(e.get(), 1, &status), std::vector<int>{2});
    // The place is 3 of 4 here, so only one of the five can be skipped; the enumerator stops at
    // the end.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(Take(e.get(), 1, &status), std::vector<int>{});
    // Skipping nothing succeeds even at the end, because the full request was met.
    EXPECT_EQ(e->Skip(0), S_OK);

    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(Take(e.get(), 2, &status), (std::vector<int>{0, 1}));
}

TEST(ComEnumerator, ACloneGoesOnFromTheSamePlaceOnItsOwn)
{
    auto e = MakeCom<TokenEnum>(Tokens(4));
    HRESULT status = E_FAIL;
    ASSERT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumTokens> copy;
    ASSERT_EQ(e->Clone(copy.put()), S_OK);
    EXPECT_EQ(Take(copy.get(), 2, &status), (std::vector<int>{1, 2}));
    // The copy has moved from place 1 to place 3, yet the original still returns token 1: the
    // place is copied, not shared.
    EXPECT_EQ(Take(e.get(), 1, &status), std::vector<int>{1});
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
}

TEST(ComEnumerator, RefusesMissingOutParametersAndHandsOutNothing)
{
    auto e = MakeCom<TokenEnum>(Tokens(3));
    EXPECT_EQ(e->Next(1, nullptr, nullptr), E_POINTER);
    IToken* two[2] = {nullptr, nullptr};
    // With two slots and no count, the caller could not tell a full batch from a short one.
    EXPECT_EQ(e->Next(2, two, nullptr), E_INVALIDARG) << "a batch needs a count of what it got";
    EXPECT_EQ(two[0], nullptr);
    HRESULT status = E_FAIL;
    EXPECT_EQ(Take(e.get(), 1, &status), std::vector<int>{0}) << "a refused call moved the enumerator on";
}
