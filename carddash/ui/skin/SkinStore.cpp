// The skin folder's pictures, the program's own and CMyBitmap.
#include "carddash/ui/SkinStore.h"

#include "card/TextTable.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>

#include <memory>
#include <mutex>

namespace carddash::ui {
namespace {

// Guards the creation and the reset of the single store.
std::mutex g_storeLock;
std::unique_ptr<CSkinStore> g_store; // guarded by g_storeLock

} // namespace

// Maps each picture number to the file name looked up in the skin folders; LoadFolder walks the
// entries in this order. The static table is built once, on the first call.
const std::vector<SkinFile> &SkinFileTable()
{
    static const std::vector<SkinFile> table = {
        {132, "Net-up.bmp"},          {133, "Net-down.bmp"},       {135, "Plexa1-up.bmp"},
        {136, "Plexa1-down.bmp"},     {102, "Plexa2-up.bmp"},      {103, "Plexa2-down.bmp"},
        {180, "dial-up.bmp"},         {181, "dial-down.bmp"},      {182, "dialrecord-up.bmp"},
        {183, "dialrecord-down.bmp"}, {184, "SMSWrite-up.bmp"},    {185, "SMSWrite-down.bmp"},
        {186, "SMSRead-up.bmp"},      {187, "SMSRead-down.bmp"},   {188, "phonebook-up.bmp"},
        {189, "phonebook-down.bmp"},  {190, "setting-up.bmp"},     {191, "setting-down.bmp"},
        {137, "help-up.bmp"},         {138, "help-down.bmp"},      {149, "connect-up.bmp"},
        {150, "connect-down.bmp"},    {179, "disconnect-up.bmp"},  {178, "disconnect-down.bmp"},
        {147, "SP-logo.bmp"},         {401, "SP-logo-KT660.bmp"},  {402, "SP-logo-KV216+.bmp"},
        {403, "SP-logo-KV218+.bmp"},  {404, "SP-logo-KT660+.bmp"}, {250, "Splash.bmp"},
        // The toolbar and side buttons' faces while disabled.
        {430, "Net-disabled.bmp"},    {431, "Plexa1-disabled.bmp"}, {432, "Plexa2-disabled.bmp"},
        {433, "dial-disabled.bmp"},   {434, "dialrecord-disabled.bmp"}, {435, "SMSWrite-disabled.bmp"},
        {436, "SMSRead-disabled.bmp"}, {437, "phonebook-disabled.bmp"}, {438, "setting-disabled.bmp"},
        {439, "help-disabled.bmp"},
    };
    return table;
}

std::string SkinFolder()
{
    return platform::Paths::Resolve(platform::Paths::ProgramFolder(), "../Localize/resource/");
}

std::string LanguageSkinFolder()
{
    // Only English has a language folder. For any other language the empty string makes LoadFolder
    // use just the common folder.
    if (carddash::UserTextLanguage() != carddash::TextLanguage::English) return {};
    return platform::Paths::Resolve(platform::Paths::ProgramFolder(), "../Localize/en/");
}

int PictureScale()
{
    // Pictures drawn at twice their size stay sharp on a screen of any
    // ratio above 1 (Qt scales them down the rest of the way).
    return qGuiApp && qGuiApp->devicePixelRatio() > 1.0 ? 2 : 1;
}

QString ScaledPartnerPath(const QString &path)
{
    const QFileInfo file(path);
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("@2x.png");
}

// Returns the partner with a ratio of 2, so Qt draws it at the picture's own size; a 32x32 picture
// needs a 64x64 partner. With a scale below 2, a null picture or no fitting partner, the picture
// comes back unchanged.
QImage WithScaledPartner(const QImage &picture, const QString &path, int scale)
{
    if (scale < 2 || picture.isNull()) return picture;
    QImage sharp(ScaledPartnerPath(path));
    // Only a partner of exactly twice the size belongs to the picture: a
    // replaced picture of another size is shown as it is.
    if (sharp.isNull() || sharp.size() != picture.size() * 2) return picture;
    sharp.setDevicePixelRatio(2);
    return sharp;
}

CSkinStore &CSkinStore::Instance()
{
    // The first call creates and loads the store under the lock, and later calls return the same
    // object. A reference must not be held across Reset, which destroys the store.
    std::lock_guard<std::mutex> guard(g_storeLock);
    if (!g_store) {
        g_store = std::make_unique<CSkinStore>();
        g_store->LoadFolder(SkinFolder(), LanguageSkinFolder(), PictureScale());
    }
    return *g_store;
}

void CSkinStore::Reset()
{
    std::lock_guard<std::mutex> guard(g_storeLock);
    // The next Instance call reloads from the folders with the language and scale current at that
    // time.
    g_store.reset();
}

void CSkinStore::LoadFolder(const std::string &folder, const std::string &languageFolder, int scale)
{
    // A number whose file is missing stays out of the map, so Find returns null for it and
    // CMyBitmap falls back to the program's own bitmap.
    m_pictures.clear();
    for (const SkinFile &entry : SkinFileTable()) {
        // The language's own picture (one with words) before the common one.
        QString path;
        // If neither folder has the file, path ends as the common folder's path, and loading it
        // gives a null image that is not stored.
        for (const std::string &place : {languageFolder, folder}) {
            if (place.empty()) continue;
            path = QString::fromStdString(platform::Paths::Resolve(place, entry.file));
            if (QFileInfo::exists(path)) break;
        }
        // The format is the file's own: a BMP in the table's name, or any
        // picture Qt reads that a skin author saved under that name.
        QImage picture(path);
        if (!picture.isNull()) m_pictures[entry.number] = WithScaledPartner(picture, path, scale);
    }
}

const QImage *CSkinStore::Find(int number) const
{
    auto found = m_pictures.find(number);
    // The pointer is valid until the next LoadFolder or Reset.
    return found == m_pictures.end() ? nullptr : &found->second;
}

// Searches Qt resources: the English folder first, when English is the language, then the common
// folder, trying .bmp before .png. The first file that exists wins, and none gives a null image.
QImage ProgramBitmap(int number)
{
    const bool english = carddash::UserTextLanguage() == carddash::TextLanguage::English;
    for (const char *folder : {english ? ":/carddash/bitmaps/en/" : "", ":/carddash/bitmaps/"}) {
        if (!*folder) continue;
        for (const char *extension : {".bmp", ".png"}) {
            const QString path = QLatin1String(folder) + QString::number(number) + QLatin1String(extension);
            if (QFile::exists(path)) return WithScaledPartner(QImage(path), path, PictureScale());
        }
    }
    return {};
}

QImage AtOwnSize(const QImage &picture)
{
    // A ratio-1 picture is returned as it is. A 64x64 picture at ratio 2 becomes 32x32 at ratio 1.
    if (picture.devicePixelRatio() == 1.0) return picture;
    QImage own =
        picture.scaled(picture.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    own.setDevicePixelRatio(1);
    return own;
}

QPixmap ScaledPicture(const QImage &picture, QSize size)
{
    if (picture.isNull()) return {};
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Fits the picture within size, keeping its aspect, in screen pixels. A size of 100x50 at
    // ratio 2 is rendered within 200x100 and drawn as 100x50.
    QPixmap scaled = QPixmap::fromImage(picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

bool CMyBitmap::LoadSkinBitmap(int number)
{
    // A picture from the skin folder wins, and m_shared records that it came from the store.
    // Otherwise the built-in bitmap is used. The result says whether any picture was found.
    if (const QImage *skin = CSkinStore::Instance().Find(number)) {
        m_image = *skin;
        m_shared = true;
        return true;
    }
    m_image = ProgramBitmap(number);
    m_shared = false;
    return !m_image.isNull();
}

void CMyBitmap::LoadImage(const QImage &image)
{
    m_image = image;
    m_shared = false;
}

void CMyBitmap::Clear()
{
    m_image = QImage();
    m_shared = false;
}

} // namespace carddash::ui
