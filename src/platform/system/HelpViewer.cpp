/*
 * Searches and shows a folder of HTML help pages in one reusable Qt window. Each search rereads
 * every page in the folder: indexPages takes each page's title, keywords and plain text, and
 * searchPages ranks pages whose title or a key begins with the typed text ahead of those that only
 * contain it, each group sorted by title. The window keeps the folder, reruns the search on every
 * change to its box, and stores each listed page's path in the item's Qt::UserRole for openItem. A
 * single window lives in viewer(), made on demand by openViewer and deleted when closed; the
 * public functions sit on top of these.
 */
#include "platform/system/HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/system/FileNames.h"

namespace fu::sys::Help {
namespace {

// One page as the search sees it, rebuilt from the file on every search, since nothing here caches
// it.
struct PageIndex {
    QString path;
    QString title;
    QStringList keys;
    QString text;  // the page's plain text, for the search anywhere
};

// An unreadable file gives empty text, so the page is still listed under its file name, with no
// keys and no text to match.
QString readPage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The words of a page without its markup (no document layout needed, so the search
// works without a screen).
QString plainText(const QString& html) {
    // Drops script, style and head elements with their contents. The back-reference makes the
    // closing tag match the opening one, and the lazy .*? stops at the first close, so two style
    // blocks do not swallow the text between them.
    static const QRegularExpression hidden(
        "<(script|style|head)[^>]*>.*?</\\1>",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A tag becomes a space rather than nothing, so "oil<br>filter" stays two words.
    static const QRegularExpression tag("<[^>]*>");
    QString text = html;
    text.remove(hidden);
    text.replace(tag, " ");
    // "&amp;" is replaced last, so a written "&amp;lt;" ends as "&lt;" and is not decoded twice
    // into "<".
    text.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    return text.simplified();
}

QList<PageIndex> indexPages(const QString& folder) {
    QList<PageIndex> pages;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList({"*.html", "*.htm"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    static const QRegularExpression titleRe("<title>(.*?)</title>", QRegularExpression::CaseInsensitiveOption |
                                                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keysRe(R"(<meta\s+name\s*=\s*["']keywords["']\s+content\s*=\s*["']([^"']*)["'])",
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& info : entries) {
        const QString html = readPage(info.absoluteFilePath());
        PageIndex p;
        p.path = info.absoluteFilePath();
        const auto t = titleRe.match(html);
        // Without a <title>, the file name minus its last suffix names the page: "brake.pads.html"
        // gives "brake.pads".
        p.title = t.hasMatch() ? t.captured(1).simplified() : info.completeBaseName();
        if (const auto k = keysRe.match(html); k.hasMatch()) {
            // content="oil change; filters" gives the keys "oil change" and "filters"; empty and
            // blank pieces are dropped.
            for (const QString& key : k.captured(1).split(';', Qt::SkipEmptyParts))
                if (!key.trimmed().isEmpty()) p.keys << key.trimmed();
        }
        p.text = plainText(html);
        pages << p;
    }
    return pages;
}

QList<std::pair<QString, QString>> searchPages(const QString& folder, const QString& typed) {
    const QString text = typed.trimmed();
    QList<std::pair<QString, QString>> first, then;
    for (const PageIndex& p : indexPages(folder)) {
        // Empty typed text puts every page in the first group, which is why the list starts as a
        // full index.
        bool starts = text.isEmpty() || p.title.startsWith(text, Qt::CaseInsensitive);
        for (const QString& key : p.keys) starts = starts || key.startsWith(text, Qt::CaseInsensitive);
        if (starts) {
            first.append({p.title, p.path});
            continue;
        }
        // Reached only when no prefix matched, so a page lands in at most one group.
        bool anywhere = p.title.contains(text, Qt::CaseInsensitive) || p.text.contains(text, Qt::CaseInsensitive);
        for (const QString& key : p.keys) anywhere = anywhere || key.contains(text, Qt::CaseInsensitive);
        if (anywhere) then.append({p.title, p.path});
    }
    // Each group in title order, as an index reads.
    const auto byTitle = [](const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    };
    // stable_sort keeps pages with titles equal apart from case in the file-name order that
    // indexPages produced.
    std::stable_sort(first.begin(), first.end(), byTitle);
    std::stable_sort(then.begin(), then.end(), byTitle);
    return first + then;
}

// The viewer window: search box and list on the left, the page on the right.
class HelpWindow final : public QWidget {
public:
    HelpWindow() {
        setObjectName("HelpViewer");
        setWindowTitle("Fleet Upkeep Help");
        auto* split = new QSplitter(this);
        auto* left = new QWidget(split);
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->addWidget(new QLabel("Type the first few letters of the word you're looking for:", left));
        box_ = new QLineEdit(left);
        box_->setObjectName("searchBox");
        leftLayout->addWidget(box_);
        list_ = new QListWidget(left);
        list_->setObjectName("searchResults");
        leftLayout->addWidget(list_);
        page_ = new QTextBrowser(split);
        page_->setObjectName("pageView");
        page_->setOpenLinks(true);
        split->addWidget(left);
        split->addWidget(page_);
        // The page side gets three times the left side's share of extra width.
        split->setStretchFactor(1, 3);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(split);
        resize(900, 600);
        // Every keystroke reruns the search, which reads each page file again.
        QObject::connect(box_, &QLineEdit::textChanged, this, [this] { refreshList(); });
        // Enter opens the selected row, or the first row when none is selected.
        QObject::connect(box_, &QLineEdit::returnPressed, this, [this] {
            if (list_->count() > 0) openItem(list_->currentItem() ? list_->currentItem() : list_->item(0));
        });
        QObject::connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) { openItem(it); });
    }

    // The list starts with every page, as an index does, until the user types.
    void setFolder(const QString& folder) {
        folder_ = folder;
        // Lets the browser find relative resource names in the pages folder.
        page_->setSearchPaths({folder});
        refreshList();
    }

    void openContents() {
        // folder_ already ends in "/", as pagesFolder returns it, so the contents page is joined
        // directly.
        const QString contents = QString::fromStdString(resolveFileName((folder_ + "index.html").toStdString()));
        if (QFileInfo::exists(contents)) {
            page_->setSource(QUrl::fromLocalFile(contents));
        } else {
            // Escaped so a folder name holding "<" or "&" shows literally.
            page_->setHtml("<p>The help pages were not found in " + folder_.toHtmlEscaped() + ".</p>");
        }
    }

    void openSearch(const QString& key) {
        box_->setText(key);
        // setText fires textChanged only when the text differs; this call also refreshes when the
        // box already held key.
        refreshList();
        box_->setFocus();
    }

private:
    void refreshList() {
        list_->clear();
        for (const auto& [title, path] : searchPages(folder_, box_->text())) {
            auto* item = new QListWidgetItem(title, list_);
            item->setData(Qt::UserRole, path);
        }
        // Selecting the first row lets Enter open the best hit at once.
        if (list_->count() > 0) list_->setCurrentRow(0);
    }

    void openItem(QListWidgetItem* item) {
        if (item) page_->setSource(QUrl::fromLocalFile(item->data(Qt::UserRole).toString()));
    }

    QString folder_;
    QLineEdit* box_;
    QListWidget* list_;
    QTextBrowser* page_;
};

// QPointer turns null when the window is deleted on close, so the next openViewer builds a fresh
// one.
QPointer<HelpWindow>& viewer() {
    static QPointer<HelpWindow> w;
    return w;
}

std::function<void(QWidget&)>& placer() {
    static std::function<void(QWidget&)> p;
    return p;
}

HelpWindow* openViewer(const std::string& helpFile) {
    // Without a QApplication no window can exist; callers then do nothing, while search still
    // works.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (!viewer()) {
        viewer() = new HelpWindow;
        viewer()->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The folder is set on every open, so asking for another help file switches the pages and
    // resets the list.
    viewer()->setFolder(QString::fromStdString(pagesFolder(helpFile)));
    // The placer runs before show on each open, including reopening an existing window.
    if (placer()) placer()(*viewer());
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
    return viewer();
}

}  // namespace

void setWindowPlacer(std::function<void(QWidget&)> p) { placer() = std::move(p); }

// For "/data/kd.HLP" the pages folder is "/data/help/kd/"; if that is not a folder but
// "/data/help/index.html" exists, "/data/help/" is used. Otherwise the missing path is still
// returned, and openContents then shows its not-found note.
std::string pagesFolder(const std::string& helpFile) {
    const QFileInfo file(QString::fromStdString(nativePath(helpFile)));
    const QString help = QString::fromStdString(resolveFileName((file.absolutePath() + "/help").toStdString()));
    const QString pages =
        QString::fromStdString(resolveFileName((help + "/" + file.completeBaseName().toLower()).toStdString()));
    // A release with the pages of one help file only may keep them in "help/" itself.
    if (!QFileInfo(pages).isDir() &&
        QFileInfo::exists(QString::fromStdString(resolveFileName((help + "/index.html").toStdString()))))
        return (help + "/").toStdString();
    return (pages + "/").toStdString();
}

void showContents(const std::string& helpFile) {
    if (HelpWindow* w = openViewer(helpFile)) w->openContents();
}

void showSearch(const std::string& helpFile, const std::string& key) {
    if (HelpWindow* w = openViewer(helpFile)) {
        // The contents page fills the page side while the list is narrowed to key.
        w->openContents();
        w->openSearch(QString::fromStdString(key));
    }
}

// Needs no window, so it runs without a QApplication.
std::vector<SearchHit> search(const std::string& helpFile, const std::string& text) {
    std::vector<SearchHit> hits;
    for (const auto& [title, path] :
         searchPages(QString::fromStdString(pagesFolder(helpFile)), QString::fromStdString(text)))
        hits.push_back({title.toStdString(), path.toStdString()});
    return hits;
}

void close() {
    // The window is deleted on close, which leaves viewer() null.
    if (viewer()) viewer()->close();
}

}  // namespace fu::sys::Help
