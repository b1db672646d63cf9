// The skin: pictures the user can replace by files in the skin folder
// ("../Localize/resource/" beside the program), read once per process, and
// the program's own pictures built into it. CMyBitmap takes a picture by
// number from the skin first and from the program second.
#pragma once

#include <QImage>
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

class CSkinStore {
public:
    // The process's store, filled from SkinFolder() on first use.
    static CSkinStore &Instance();
    // Forgets the process's store so that the next Instance() reads the
    // folder again (tests; the programs read the skin once per run).
    static void Reset();

    // Loads every file of the table found in the folder; missing or
    // unreadable files are left out.
    void LoadFolder(const std::string &folder);
    // The picture of the number, or null.
    const QImage *Find(int number) const;
    size_t Count() const { return m_pictures.size(); }

private:
    std::map<int, QImage> m_pictures;
};

// The program's own picture of the number (null image when there is none).
QImage ProgramBitmap(int number);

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
    QSize Size() const { return m_image.size(); }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image; // implicitly shared with the store's copy when from the skin
    bool m_shared = false;
};

} // namespace carddash::ui
