/*
 * Checks which image files a new view lists, in what order, and which one the stored name selects.
 * Tests put files into the bundle's and the user's image folders, store a name if they need one,
 * and only then create the view, because the list is examined straight after initWithFrame. The
 * built-in star is expected at index 0, which is also where a failed choice ends.
 */
#include "AstrowhirlFixture.h"

#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

using namespace saverkit;

using namespace astrotest;

class ImageListTest : public AstrowhirlTest {
protected:
    // Starts from a complete set of settings, so the image name is the one thing that differs from
    // a normal run.
    void storeImageName(const std::string& name)
    {
        storeCurrentSettings();
        defaults().setObject(name, "image");
        ASSERT_TRUE(defaults().synchronize());
    }
    // The path may contain subfolders, which are created on the way: "stars/blue.tga" makes
    // "stars" first.
    void addImage(const std::string& relativePath)
    {
        std::filesystem::path path = imageFolder() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, validTGA());
    }
    std::unique_ptr<AstrowhirlView> createdView()
    {
        auto view = std::make_unique<AstrowhirlView>();
        EXPECT_TRUE(view->initWithFrame(makeRect(0, 0, 32, 32), false));
        return view;
    }
    // Drops the settings held in memory first, so the name returned is the one that reached the
    // file.
    std::string storedImageName()
    {
        TestHooks::resetAllDefaults();
        return defaults().stringForKey("image");
    }
};

TEST_F(ImageListTest, WithoutTheFolderOnlyTheBuiltInStar)
{
    auto view = createdView();
    EXPECT_EQ(view->images, std::vector<std::string>{builtInStarPath().string()});
    EXPECT_EQ(view->selectedImageIndex, 0);
}

// Of the four files only a.tga qualifies: star.tga has the built-in star's name, B.TGA has an
// upper-case extension and notes.txt has another one.
TEST_F(ImageListTest, ListsLowerCaseTgaFilesButNotStar)
{
    for (const char* name : {"a.tga", "star.tga", "B.TGA"})
        addImage(name);
    writeFile(imageFolder() / "notes.txt", {'h', 'i'});

    auto view = createdView();
    EXPECT_EQ(view->images, (std::vector<std::string>{builtInStarPath().string(), (imageFolder() / "a.tga").string()}));
    EXPECT_EQ(view->selectedImageIndex, 0);
}

// The user's own images, kept out of the installed bundle's folder, come after its images.
TEST_F(ImageListTest, ImagesInTheUsersDataFolderAreListedAfterTheBundlesOwn)
{
    addImage("a.tga");
    std::filesystem::create_directories(userImageFolder());
    writeFile(userImageFolder() / "mine.tga", validTGA());
    writeFile(userImageFolder() / "notes.txt", {'h', 'i'});
    storeImageName("mine");

    auto view = createdView();
    EXPECT_EQ(view->images,
              (std::vector<std::string>{builtInStarPath().string(), (imageFolder() / "a.tga").string(),
                                        (userImageFolder() / "mine.tga").string()}));
    // The star is 0, the bundle's a.tga is 1, the user's mine.tga is 2.
    EXPECT_EQ(view->selectedImageIndex, 2);
}

TEST_F(ImageListTest, StoredNameSelectsItsImageAndStaysStored)
{
    addImage("a.tga");
    storeImageName("a");
    const std::string stored = readFile(settingsFile());

    auto view = createdView();
    ASSERT_EQ(view->images.size(), 2u);
    EXPECT_EQ(view->selectedImageIndex, 1);
    // Comparing the file's whole text shows that a name which was found causes no rewriting of the
    // settings.
    EXPECT_EQ(readFile(settingsFile()), stored);
}

// The second check matters as much as the first: the stale name must be replaced in the file, not
// just ignored for this run.
TEST_F(ImageListTest, UnknownNameFallsBackToStarAndIsRewritten)
{
    addImage("a.tga");
    storeImageName("gone");
    auto view = createdView();
    EXPECT_EQ(view->selectedImageIndex, 0);
    EXPECT_EQ(storedImageName(), "star");
}

// Subfolders are walked; an image there is named, shown and stored by its file name alone, so
// the choice survives the next start.
TEST_F(ImageListTest, SubfolderImagesAreMatchedByFileName)
{
    addImage("stars/blue.tga");
    addImage("stars/star.tga");
    storeImageName("blue");
    auto view = createdView();
    EXPECT_EQ(view->images,
              (std::vector<std::string>{builtInStarPath().string(), (imageFolder() / "stars/blue.tga").string()}));
    EXPECT_EQ(view->selectedImageIndex, 1);
    EXPECT_EQ(storedImageName(), "blue");
}

// Listing goes by the name alone: a space, a non-ASCII letter and even a folder called x.tga are
// accepted.
TEST_F(ImageListTest, OddEntriesAreListedAsTheyAre)
{
    addImage("my star \xC3\xBC.tga");
    std::filesystem::create_directories(imageFolder() / "x.tga");
    auto view = createdView();
    std::vector<std::string> listed(view->images.begin() + 1, view->images.end());
    // Directory iteration has no fixed order, so the entries after the built-in star are sorted
    // before comparing.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{(imageFolder() / "my star \xC3\xBC.tga").string(),
                                        (imageFolder() / "x.tga").string()}));
}
