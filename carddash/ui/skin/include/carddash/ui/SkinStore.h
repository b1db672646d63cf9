// The skin: pictures the user can replace by files in the skin folder
// ("../Localize/resource/" beside the program), read once per process, and
// the program's own pictures built into it. CMyBitmap takes a picture by
// number from the skin first and from the program second.
//
// Pictures with words come in the user's language: an English reader's
// pictures are looked for in "../Localize/en/" first (the program's own in
// its "en/" folder). On a scaled screen (device pixel ratio above 1) every
// picture "name.bmp" is shown from its partner "name@2x.png" beside it when
// that is exactly twice its size (a QImage of device pixel ratio 2 and the
// same size in the layout), so that nothing is blurred; a replaced picture
// without such a partner is shown as it is.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <map>
#include <string>
#include <vector>

namespace carddash::ui {

struct SkinFile {
    int number;
    const char *file;
};
// Every picture the skin folder may hold, by number.
const std::vector<SkinFile> &SkinFileTable();
// The skin folder: the program folder's "../Localize/resource/".
std::string SkinFolder();
// The folder of the pictures of the user's language ("../Localize/en/"
// for an English reader), or empty when the common ones are the language's.
std::string LanguageSkinFolder();
// 2 when the screens are scaled (the pictures' partners drawn at twice the
// size are used), else 1.
int PictureScale();

class CSkinStore {
public:
    // The process's store, filled from SkinFolder() on first use.
    static CSkinStore &Instance();
    // Forgets the process's store so that the next Instance() reads the
    // folder again (tests; the programs read the skin once per run).
    static void Reset();

    // Loads every file of the table found in the language's folder or else
    // in the folder, with its partner of twice the size when scale is 2;
    // missing or unreadable files are left out.
    void LoadFolder(const std::string &folder, const std::string &languageFolder = {}, int scale = 1);
    // The picture of the number, or null.
    const QImage *Find(int number) const;
    size_t Count() const { return m_pictures.size(); }

private:
    std::map<int, QImage> m_pictures;
};

// The program's own picture of the number, in the user's language and at
// the screens' scale (null image when there is none).
QImage ProgramBitmap(int number);
// The picture with one pixel per unit of the layout (masks, regions).
QImage AtOwnSize(const QImage &picture);
// The picture scaled to a size of the layout, sharp on a scaled screen.
QPixmap ScaledPicture(const QImage &picture, QSize size);

// A picture by number: the skin's when the store has it (shared with the
// store), else the program's own.
class CMyBitmap {
public:
    // False when neither the skin nor the program has the number; the
    // picture is then empty.
    bool LoadSkinBitmap(int number);
    void LoadImage(const QImage &image);
    void Clear();
    bool IsNull() const { return m_image.isNull(); }
    bool IsShared() const { return m_shared; }
    // In units of the layout (a picture of twice the size counts once).
    QSize Size() const { return m_image.deviceIndependentSize().toSize(); }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image; // implicitly shared with the store's copy when from the skin
    bool m_shared = false;
};

} // namespace carddash::ui
