#include "DatabaseProbe.h"

#include <memory>

#include "platform/db/dao/Dao.h"

namespace fu::test {
namespace {

struct ProbeSession {
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    explicit ProbeSession(const std::string& path) {
        static int n = 0;
        ws = fu::dao::DBEngine().CreateWorkspace("check" + std::to_string(++n), "Admin", "");
        db = ws->OpenDatabase(path, false, false);
    }
    ~ProbeSession() {
        db->Close();
        ws->Close();
    }
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;
};

std::string text(const fu::db::Variant& v) { return v.isNull() ? "Null" : v.toText(); }

}  // namespace

void execute(const std::string& path, const std::string& sql) {
    ProbeSession s(path);
    s.db->Execute(sql);
}

std::string scalar(const std::string& path, const std::string& sql) {
    ProbeSession s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    const std::string out = rs->Eof() ? "" : text(rs->Fields(0).Value());
    rs->Close();
    return out;
}

std::string rows(const std::string& path, const std::string& sql) {
    ProbeSession s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    std::string out;
    for (; !rs->Eof(); rs->MoveNext()) {
        for (int i = 0; i < rs->FieldCount(); ++i) out += (i ? "|" : "") + text(rs->Fields(i).Value());
        out += ";";
    }
    rs->Close();
    return out;
}

std::optional<fu::sys::RuntimeError> openRefusal(const std::string& path) {
    try {
        ProbeSession session(path);
    } catch (const fu::sys::RuntimeError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace fu::test
