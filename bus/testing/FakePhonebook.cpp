// The fake face's phonebooks: the stores in memory, the duplicate and
// length rules of the contract, no card.
#include "FakeAdaptors.h"

#include <algorithm>

namespace velmarit::bus::testing {

namespace {

// Add and Edit walk only these keys, so any other key in an incoming contact is dropped.
const char *const kFields[] = {"name", "mobile", "home", "office", "email", "remark"};

// Any store not named here gets 10, including "emergency". GetStores reports this value and Add
// uses it for its full check.
uint Capacity(const QString &store)
{
    if (store == QLatin1String("pc")) return 9999;
    if (store == QLatin1String("card")) return 250;
    if (store == QLatin1String("ruim")) return 200;
    return 10;
}

// The length is counted in QString characters: 20 for "ruim" and 32 for every other store.
int MaxNumberLength(const QString &store) { return store == QLatin1String("ruim") ? 20 : 32; }

} // namespace

PhonebookAdaptor::PhonebookAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}

// On an unknown store, or a write to "emergency", it sends the error through the card's
// QDBusContext and returns null. The caller's return value is then not sent. The pointer stays
// valid because std::map nodes do not move.
QList<QVariantMap> *PhonebookAdaptor::Store(const QString &store, bool forWriting)
{
    auto it = m_card->contacts.find(store);
    if (it == m_card->contacts.end()) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("There is no store \"%1\".").arg(store));
        return nullptr;
    }
    if (forWriting && store == QLatin1String("emergency")) {
        m_card->sendErrorReply(ErrorName("ReadOnly"), QStringLiteral("The emergency numbers cannot be changed."));
        return nullptr;
    }
    return &it->second;
}

// Stores are listed in kStores order, and names without an entry are skipped. Only "emergency"
// reports writable false, and every store reports loaded true.
VariantMapList PhonebookAdaptor::GetStores()
{
    m_card->Log("Phonebook.GetStores", {});
    VariantMapList stores;
    for (const QString &store : kStores) {
        auto it = m_card->contacts.find(store);
        if (it == m_card->contacts.end()) continue;
        stores.append({{"store", store}, {"capacity", Capacity(store)}, {"count", uint(it->second.size())},
                       {"writable", store != QLatin1String("emergency")}, {"loaded", true}});
    }
    return stores;
}

VariantMapList PhonebookAdaptor::List(const QString &store)
{
    m_card->Log("Phonebook.List", {store});
    QList<QVariantMap> *contacts = Store(store, false);
    return contacts ? *contacts : VariantMapList();
}

// Name and number are both substring tests, and the name test ignores case. An empty name or an
// empty number matches everything. For example, name "" with number "120" finds only the scripted
// "Ambulance" contact.
VariantMapList PhonebookAdaptor::Find(const QString &name, const QString &number)
{
    m_card->Log("Phonebook.Find", {name, number});
    VariantMapList found;
    for (const QString &store : kStores)
        for (const QVariantMap &contact : m_card->contacts[store]) {
            const bool nameMatches = contact.value("name").toString().contains(name, Qt::CaseInsensitive);
            bool numberMatches = number.isEmpty();
            for (const char *field : {"mobile", "home", "office"})
                numberMatches = numberMatches || contact.value(field).toString().contains(number);
            if (nameMatches && numberMatches) found.append(contact);
        }
    return found;
}

// Matches the number exactly against mobile, home and office. The first hit in kStores order, then
// list order, wins; with no hit the result is empty.
QString PhonebookAdaptor::NameForNumber(const QString &number)
{
    m_card->Log("Phonebook.NameForNumber", {number});
    for (const QString &store : kStores)
        for (const QVariantMap &contact : m_card->contacts[store])
            for (const char *field : {"mobile", "home", "office"})
                if (!number.isEmpty() && contact.value(field).toString() == number)
                    return contact.value("name").toString();
    return {};
}

// Checks run in this order: store, name and mobile (mobile may be empty only on "pc"), number
// length, capacity, then conflicts. The first failure replies with its error and returns 0, which
// is never a valid id.
uint PhonebookAdaptor::Add(const QString &store, const QVariantMap &contact, const QVariantMap &options)
{
    m_card->Log("Phonebook.Add", {store, contact, options});
    QList<QVariantMap> *contacts = Store(store, true);
    if (!contacts) return 0;
    const QString name = contact.value("name").toString(), mobile = contact.value("mobile").toString();
    if (name.isEmpty() || (store != QLatin1String("pc") && mobile.isEmpty())) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("A contact needs a name and a number."));
        return 0;
    }
    if (mobile.size() > MaxNumberLength(store)) {
        m_card->sendErrorReply(ErrorName("NumberTooLong"), QStringLiteral("The number is too long for this store."));
        return 0;
    }
    if (uint(contacts->size()) >= Capacity(store)) {
        m_card->sendErrorReply(ErrorName("Full"), QStringLiteral("The store is full!"));
        return 0;
    }
    // The first conflicting contact in list order decides the outcome. Same name and mobile is
    // always Exists, even with allow-duplicate. Same name alone, or the same non-empty mobile, is
    // Duplicate unless allow-duplicate is true.
    for (const QVariantMap &other : *contacts) {
        const bool sameName = other.value("name") == name, sameMobile = other.value("mobile") == mobile;
        if (sameName && sameMobile) {
            m_card->sendErrorReply(ErrorName("Exists"), QStringLiteral("The contact exists already."));
            return 0;
        }
        if ((sameName || (sameMobile && !mobile.isEmpty())) && !options.value("allow-duplicate").toBool()) {
            m_card->sendErrorReply(ErrorName("Duplicate"), QStringLiteral("Another contact has the same name or number."));
            return 0;
        }
    }
    // Takes the lowest unused id. In "ruim", holding only id 3, new contacts get 1, then 2, then
    // 4.
    uint id = 1;
    while (std::any_of(contacts->begin(), contacts->end(), [id](const QVariantMap &c) { return c["id"].toUInt() == id; }))
        ++id;
    // Missing fields become empty strings, and outside "pc" only name and mobile are kept.
    QVariantMap added{{"id", id}, {"store", store}};
    for (const char *field : kFields)
        if (store == QLatin1String("pc") || QLatin1String(field) == "name" || QLatin1String(field) == "mobile")
            added.insert(field, contact.value(field).toString());
    contacts->append(added);
    m_card->Signal(QString::fromLatin1(kRootPath), kPhonebookInterface, "Changed", {store});
    return id;
}

void PhonebookAdaptor::Edit(const QString &store, uint id, const QVariantMap &contact, const QVariantMap &options)
{
    m_card->Log("Phonebook.Edit", {store, id, contact, options});
    QList<QVariantMap> *contacts = Store(store, true);
    if (!contacts) return;
    // Only fields present in both the request and the stored contact are overwritten, so id and
    // store never change and a card contact cannot gain extra fields. No length or duplicate check
    // is made, and Changed is sent even when nothing differs.
    for (QVariantMap &existing : *contacts) {
        if (existing.value("id").toUInt() != id) continue;
        for (const char *field : kFields)
            if (contact.contains(field) && existing.contains(field)) existing[field] = contact.value(field).toString();
        m_card->Signal(QString::fromLatin1(kRootPath), kPhonebookInterface, "Changed", {store});
        return;
    }
    m_card->sendErrorReply(ErrorName("NotFound"), QStringLiteral("There is no contact %1 in \"%2\".").arg(id).arg(store));
}

void PhonebookAdaptor::Delete(const QString &store, const QList<uint> &ids)
{
    m_card->Log("Phonebook.Delete", {store, QVariant::fromValue(ids)});
    QList<QVariantMap> *contacts = Store(store, true);
    if (!contacts) return;
    // Every id is checked before anything is removed, so one unknown id leaves the store
    // untouched. An empty list removes nothing but still sends Changed.
    for (uint id : ids)
        if (std::none_of(contacts->begin(), contacts->end(), [id](const QVariantMap &c) { return c["id"].toUInt() == id; }))
            return m_card->sendErrorReply(ErrorName("NotFound"),
                                  QStringLiteral("There is no contact %1 in \"%2\".").arg(id).arg(store));
    contacts->removeIf([&ids](const QVariantMap &c) { return ids.contains(c["id"].toUInt()); });
    m_card->Signal(QString::fromLatin1(kRootPath), kPhonebookInterface, "Changed", {store});
}

// The source only has to exist, while the destination must be writable. An empty id list copies
// the whole source. For example, copying "emergency" to "ruim" copies both numbers, which fit in
// 20 characters, as ids 1 and 2 beside the existing 3.
QVariantMap PhonebookAdaptor::Copy(const QString &from, const QList<uint> &ids, const QString &to)
{
    m_card->Log("Phonebook.Copy", {from, QVariant::fromValue(ids), to});
    QList<QVariantMap> *source = Store(from, false);
    if (!source) return {};
    QList<QVariantMap> *destination = Store(to, true);
    if (!destination) return {};
    if (from == to) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("The two stores are the same."));
        return {};
    }
    uint copied = 0, duplicates = 0, tooLong = 0;
    for (const QVariantMap &contact : *source) {
        if (!ids.isEmpty() && !ids.contains(contact.value("id").toUInt())) continue;
        // Contacts copied earlier in this same call count as held too, and only an exact name and
        // mobile match is a duplicate.
        const bool held = std::any_of(destination->begin(), destination->end(), [&contact](const QVariantMap &c) {
            return c["name"] == contact["name"] && c["mobile"] == contact["mobile"];
        });
        if (held) {
            ++duplicates;
        } else if (contact.value("mobile").toString().size() > MaxNumberLength(to)) {
            ++tooLong;
        } else {
            // The copy keeps every field of the source contact. Only its id and store are
            // replaced.
            QVariantMap copy = contact;
            uint id = 1;
            while (std::any_of(destination->begin(), destination->end(),
                               [id](const QVariantMap &c) { return c["id"].toUInt() == id; }))
                ++id;
            copy["id"] = id;
            copy["store"] = to;
            destination->append(copy);
            ++copied;
        }
    }
    // Changed is sent only if something was copied, and the counts always sum to the contacts
    // selected.
    if (copied) m_card->Signal(QString::fromLatin1(kRootPath), kPhonebookInterface, "Changed", {to});
    return {{"copied", copied}, {"duplicates", duplicates}, {"too-long", tooLong}};
}

} // namespace velmarit::bus::testing
