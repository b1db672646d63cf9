// The skin folder's pictures, the program's own and CMyBitmap.
#include "carddash/ui/SkinStore.h"

#include "platform/Paths.h"

#include <QFile>

#include <memory>
#include <mutex>

namespace carddash::ui {
namespace {

std::mutex g_storeLock;
std::unique_ptr<CSkinStore> g_store; // guarded by g_storeLock

} // namespace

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
    };
    return table;
}

std::string SkinFolder()
{
    return platform::Paths::Resolve(platform::Paths::ProgramFolder(), "../Localize/resource/");
}

CSkinStore &CSkinStore::Instance()
{
    std::lock_guard<std::mutex> guard(g_storeLock);
    if (!g_store) {
        g_store = std::make_unique<CSkinStore>();
        g_store->LoadFolder(SkinFolder());
    }
    return *g_store;
}

void CSkinStore::Reset()
{
    std::lock_guard<std::mutex> guard(g_storeLock);
    g_store.reset();
}

void CSkinStore::LoadFolder(const std::string &folder)
{
    m_pictures.clear();
    for (const SkinFile &entry : SkinFileTable()) {
        std::string path = platform::Paths::Resolve(folder, entry.file);
        // The format is the file's own: a BMP in the table's name, or any
        // picture Qt reads that a skin author saved under that name.
        QImage picture(QString::fromStdString(path));
        if (!picture.isNull()) m_pictures[entry.number] = picture;
    }
}

const QImage *CSkinStore::Find(int number) const
{
    auto found = m_pictures.find(number);
    return found == m_pictures.end() ? nullptr : &found->second;
}

QImage ProgramBitmap(int number)
{
    QString base = QStringLiteral(":/carddash/bitmaps/%1").arg(number);
    for (const char *extension : {".bmp", ".png"}) {
        QString path = base + QLatin1String(extension);
        if (QFile::exists(path)) return QImage(path);
    }
    return {};
}

bool CMyBitmap::LoadSkinBitmap(int number)
{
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
