// Reference counting through ComPtr and ComObject, and typed queries over extended interfaces.
#include "platform/media/com/ComPtr.h"
#include "platform/media/com/ComObject.h"

#include <gtest/gtest.h>

namespace {
// Follows the reference count of one small object as ComPtr copies, moves, queries, detaches and
// adopts it. Dog implements IDog, which extends IAnimal, so queries can be made at each level of
// the chain, while IFish is an interface it does not have. The tests that watch destruction share
// g_destroyed and set it to zero first.
struct IAnimal : IUnknown {
    static constexpr IID kIid = MakeGuid("6A3C3F4E-0D7B-4E8B-9E36-1E5E2D0D9A01");
    using BaseInterface = IUnknown;
    virtual int Legs() = 0;
};

struct IDog : IAnimal {
    static constexpr IID kIid = MakeGuid("6A3C3F4E-0D7B-4E8B-9E36-1E5E2D0D9A02");
    using BaseInterface = IAnimal;
    virtual int Barks() = 0;
};

struct IFish : IUnknown {
    static constexpr IID kIid = MakeGuid("6A3C3F4E-0D7B-4E8B-9E36-1E5E2D0D9A03");
    using BaseInterface = IUnknown;
};

int g_destroyed = 0;

class Dog : public ComObject<IDog> {
public:
    int Legs() override { return 4; }
    int Barks() override { return 1; }

protected:
    // Protected, so outside code cannot delete a Dog and the last Release is what frees it.
    ~Dog() override { ++g_destroyed; }
};
} // namespace

TEST(ComPtr, CountsEveryOwnerAndFreesOnTheLastRelease)
{
    g_destroyed = 0;
    ComPtr<Dog> dog = MakeCom<Dog>();
    EXPECT_EQ(dog->RefCountForTesting(), 1u);
    {
        ComPtr<Dog> copy = dog;
        EXPECT_EQ(dog->RefCountForTesting(), 2u);
        // A move hands over the reference: the count stays 2 and copy is left empty.
        ComPtr<Dog> moved = std::move(copy);
        EXPECT_EQ(dog->RefCountForTesting(), 2u);
        EXPECT_FALSE(copy);
    }
    EXPECT_EQ(dog->RefCountForTesting(), 1u);
    dog.reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ComPtr, QueryAnswersOwnAndExtendedInterfacesOnly)
{
    ComPtr<Dog> dog = MakeCom<Dog>();
    ComPtr<IAnimal> animal;
    ASSERT_EQ(dog.As(animal), S_OK);
    EXPECT_EQ(animal->Legs(), 4);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(dog.As(unknown), S_OK);
    // One reference each for dog, animal and unknown.
    EXPECT_EQ(dog->RefCountForTesting(), 3u);

    ComPtr<IFish> fish;
    EXPECT_EQ(dog.As(fish), E_NOINTERFACE);
    EXPECT_FALSE(fish);
    EXPECT_EQ(dog->QueryInterface(IDog::kIid, nullptr), E_POINTER);
    EXPECT_EQ(dog->RefCountForTesting(), 3u);
}

TEST(ComPtr, PutReleasesWhatWasHeldAndDetachHandsOverOwnership)
{
    g_destroyed = 0;
    ComPtr<Dog> dog = MakeCom<Dog>();
    ComPtr<IDog> out;
    dog->QueryInterface(IDog::kIid, out.put_void());
    EXPECT_EQ(dog->RefCountForTesting(), 2u);
    // Asking for the output address is enough to release the held reference, so the count drops
    // from 2 to 1.
    out.put();
    EXPECT_EQ(dog->RefCountForTesting(), 1u);

    Dog* raw = dog.detach();
    EXPECT_EQ(raw->RefCountForTesting(), 1u);
    // Adopt adds no reference. If it did, the count would be 2 and clearing adopted would not
    // destroy the object.
    ComPtr<Dog> adopted = ComPtr<Dog>::Adopt(raw);
    adopted = nullptr;
    EXPECT_EQ(g_destroyed, 1);
}
