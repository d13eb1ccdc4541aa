#include "platform/mfc/Accessibility.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <map>
#include <set>
#include <vector>

#include "platform/mfc/WndInternal.h"

namespace mfc_internal {

std::string WithoutMnemonics(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "&x" reads "x", "&&" reads "&"; a lone '&' at the end reads nothing.
    if (text[i] == '&' && ++i == text.size()) break;
    out += text[i];
  }
  return out;
}

}  // namespace mfc_internal

namespace {

using mfc_internal::AccessibleParts;

constexpr char kPartsKey[] = "lyra-accessible-parts";  // on the host's widget
constexpr char kHostKey[] = "lyra-accessible-host";    // on the owner's widget: the host's widget
constexpr char kCacheKey[] = "lyra-accessible-cache";  // on the host's accessible object
constexpr DWORD kNoPrefix = 0x0080;                    // SS_NOPREFIX: the '&' of a static shows

// ---------------------------------------------------------------------------
// Roles and names

struct Kind {
  AtkRole role;
  bool namedByText;  // its window text is its name (else it is its value)
};

bool IsTextStatic(DWORD style) {
  DWORD type = style & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_OWNERDRAW;
}

// The role of each window class and style.
Kind KindOf(const WindowSlot* s) {
  const std::string& c = s->className;
  DWORD style = s->style;
  if (c == "button") {
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX:
        return {ATK_ROLE_PANEL, true};
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return {(style & BS_PUSHLIKE) != 0 ? ATK_ROLE_TOGGLE_BUTTON : ATK_ROLE_CHECK_BOX, true};
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return {ATK_ROLE_RADIO_BUTTON, true};
      default:
        return {ATK_ROLE_PUSH_BUTTON, true};
    }
  }
  if (c == "static") {
    switch (style & SS_TYPEMASK) {
      case SS_ICON:
        return {ATK_ROLE_ICON, true};
      case SS_BITMAP:
        return {ATK_ROLE_IMAGE, true};
      case SS_ETCHEDHORZ:
        return {ATK_ROLE_SEPARATOR, true};
      case SS_BLACKRECT:
      case SS_GRAYRECT:
      case SS_WHITERECT:
      case SS_BLACKFRAME:
      case SS_ETCHEDFRAME:
        return {ATK_ROLE_FILLER, true};
      default:
        return {ATK_ROLE_LABEL, true};
    }
  }
  if (c == "edit") return {(style & ES_PASSWORD) != 0 ? ATK_ROLE_PASSWORD_TEXT : ATK_ROLE_TEXT, false};
  if (c == "combobox") return {ATK_ROLE_COMBO_BOX, false};
  if (c == "listbox" || c == "syslistview32") return {ATK_ROLE_LIST, false};
  if (c == "msctls_trackbar32") return {ATK_ROLE_SLIDER, false};
  if (c == "msctls_progress32") return {ATK_ROLE_PROGRESS_BAR, false};
  if (c == "sysipaddress32" || c.rfind("richedit", 0) == 0) return {ATK_ROLE_TEXT, false};
  if (c == "scrollbar") return {ATK_ROLE_SCROLL_BAR, false};
  if (c == "systabcontrol32") return {ATK_ROLE_PAGE_TAB_LIST, false};
  if (c == "systreeview32") return {ATK_ROLE_TREE, false};
  if (c == "sysdatetimepick32") return {ATK_ROLE_DATE_EDITOR, false};
  if (c.empty() || c == "afxwnd" || c == "#32770") {
    if ((style & WS_CHILD) != 0) return {ATK_ROLE_PANEL, true};
    // A top-level window: a dialog, else the toolkit's frame.
    return {c == "#32770" ? ATK_ROLE_DIALOG : ATK_ROLE_INVALID, true};
  }
  return {ATK_ROLE_INVALID, true};
}

// The widget that stands for a window: the drawing area of a window of ours,
// else the toolkit's control (inside the frame that scrolls it).
GtkWidget* ToolkitWidget(wxWindow* w) {
  if (w == nullptr) return nullptr;
  if (w->m_wxwindow != nullptr) return w->m_wxwindow;
  auto* widget = static_cast<GtkWidget*>(w->GetHandle());
  if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
    if (GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget))) return inner;
  }
  return widget;
}

// The widget whose accessible object a reader reads for the window.
GtkWidget* AccessibleWidget(wxWindow* w) {
  GtkWidget* own = ToolkitWidget(w);
  if (own == nullptr) return nullptr;
  auto* host = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(own), kHostKey));
  return host != nullptr ? host : own;
}

// The window made just before `w` (step -1) or just after it (+1) under the
// same parent.
wxWindow* Sibling(wxWindow* w, int step) {
  wxWindow* parent = w->GetParent();
  if (parent == nullptr) return nullptr;
  wxWindow* previous = nullptr;
  bool found = false;
  for (wxWindow* child : parent->GetChildren()) {
    if (found) return child;
    if (child == w) {
      if (step < 0) return previous;
      found = true;
    }
    previous = child;
  }
  return nullptr;
}

std::string ShownText(const WindowSlot* s) {
  if (s->className == "static" && (s->style & kNoPrefix) != 0) return s->text;
  return mfc_internal::WithoutMnemonics(s->text);
}

// A static text ending in a colon labels the control made after it (a
// field's label, as dialogs lay them out): its text without the colon.
std::string LabelOf(wxWindow* w) {
  wxWindow* before = Sibling(w, -1);
  const WindowSlot* s = before != nullptr ? WindowSlot::Of(before) : nullptr;
  if (s == nullptr || s->className != "static" || !IsTextStatic(s->style)) return {};
  std::string text = ShownText(s);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text.back() != ':') return {};
  text.pop_back();
  return text;
}

// Gives the object of a window its role: always for windows the toolkit
// leaves to us to draw, else only where the toolkit's own control tells
// no role of its own (a list box stays the toolkit's table of rows).
void MarkRole(wxWindow* w, GtkWidget* widget, AtkRole role) {
  AtkObject* object = gtk_widget_get_accessible(widget);
  AtkRole had = atk_object_get_role(object);
  if (had == role) return;
  bool generic = had == ATK_ROLE_PANEL || had == ATK_ROLE_FILLER || had == ATK_ROLE_UNKNOWN ||
                 had == ATK_ROLE_INVALID || had == ATK_ROLE_SCROLL_PANE || had == ATK_ROLE_FRAME;
  if (w->m_wxwindow != nullptr || generic) atk_object_set_role(object, role);
}

void SetTexts(AtkObject* object, const std::string& name, const std::string& description) {
  const char* had = atk_object_get_name(object);
  if (had == nullptr || name != had) atk_object_set_name(object, name.c_str());
  const char* told = atk_object_get_description(object);
  if (told == nullptr || description != told) atk_object_set_description(object, description.c_str());
}

// ---------------------------------------------------------------------------
// A drawn part: an accessible object of its own, a child of its host's.

struct Part {
  AtkObject object;
  AtkObject* host;  // weak
  int index;
  gboolean defunct;
  gboolean checked;  // the states readers were last told of
  gboolean selected;
  gboolean focused;
  gchar* name;  // the texts last given out
  gchar* description;
};

struct PartClass {
  AtkObjectClass base;
};

GType PartType();
Part* AsPart(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, PartType(), Part); }

GtkWidget* HostWidget(AtkObject* host) {
  return host != nullptr && GTK_IS_ACCESSIBLE(host) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(host)) : nullptr;
}

AccessibleParts* PartsOf(GtkWidget* widget) {
  return widget != nullptr ? static_cast<AccessibleParts*>(g_object_get_data(G_OBJECT(widget), kPartsKey)) : nullptr;
}

// The parts a part belongs to, while it is one of them.
AccessibleParts* PartsOf(Part* p, GtkWidget** widget = nullptr) {
  if (p->defunct) return nullptr;
  GtkWidget* w = HostWidget(p->host);
  if (widget != nullptr) *widget = w;
  AccessibleParts* parts = PartsOf(w);
  return parts != nullptr && p->index < parts->PartCount() ? parts : nullptr;
}

// The host's own children (its widgets), before its parts.
int OwnChildCount(AtkObject* host) {
  auto* base = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(host)));
  return base->get_n_children != nullptr ? base->get_n_children(host) : 0;
}

// Keeps `*kept` as `text`; true when it changed.
bool Keep(gchar** kept, const std::string& text) {
  if (*kept != nullptr && text == *kept) return false;
  g_free(*kept);
  *kept = g_strdup(text.c_str());
  return true;
}

const gchar* PartGetName(AtkObject* object) {
  Part* p = AsPart(object);
  if (AccessibleParts* parts = PartsOf(p)) Keep(&p->name, parts->PartName(p->index));
  return p->name;
}

const gchar* PartGetDescription(AtkObject* object) {
  Part* p = AsPart(object);
  if (AccessibleParts* parts = PartsOf(p)) Keep(&p->description, parts->PartDescription(p->index));
  return p->description;
}

AtkObject* PartGetParent(AtkObject* object) { return AsPart(object)->host; }

gint PartGetIndexInParent(AtkObject* object) {
  Part* p = AsPart(object);
  return p->host != nullptr && !p->defunct ? OwnChildCount(p->host) + p->index : -1;
}

bool HostShows(GtkWidget* host, const wxRect& part) {
  if (!gtk_widget_is_drawable(host)) return false;
  gint x = 0;
  gint y = 0;
  gint w = 0;
  gint h = 0;
  atk_component_get_extents(ATK_COMPONENT(gtk_widget_get_accessible(host)), &x, &y, &w, &h, ATK_XY_SCREEN);
  return wxRect(x, y, w, h).Intersects(part);
}

AtkStateSet* PartRefStateSet(AtkObject* object) {
  Part* p = AsPart(object);
  AtkStateSet* set = atk_state_set_new();
  GtkWidget* host = nullptr;
  AccessibleParts* parts = PartsOf(p, &host);
  if (parts == nullptr) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  AccessibleParts::State state = parts->PartState(p->index);
  if (gtk_widget_is_sensitive(host)) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  if (HostShows(host, parts->PartScreenRect(p->index))) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
  atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (state.selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
  if (state.focused && gtk_widget_has_focus(host)) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  if (state.checkable) atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
  if (state.checked) atk_state_set_add_state(set, ATK_STATE_CHECKED);
  return set;
}

void PartFinalize(GObject* object) {
  Part* p = AsPart(object);
  if (p->host != nullptr) g_object_remove_weak_pointer(G_OBJECT(p->host), reinterpret_cast<gpointer*>(&p->host));
  g_free(p->name);
  g_free(p->description);
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void PartGetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  Part* p = AsPart(component);
  *x = *y = *width = *height = 0;
  GtkWidget* host = nullptr;
  AccessibleParts* parts = PartsOf(p, &host);
  if (parts == nullptr) return;
  wxRect r = parts->PartScreenRect(p->index);
  gint ox = 0;
  gint oy = 0;
  if (type == ATK_XY_WINDOW) {
    if (GdkWindow* window = gtk_widget_get_window(host))
      gdk_window_get_origin(gdk_window_get_toplevel(window), &ox, &oy);
  } else if (type == ATK_XY_PARENT) {
    gint w = 0;
    gint h = 0;
    atk_component_get_extents(ATK_COMPONENT(p->host), &ox, &oy, &w, &h, ATK_XY_SCREEN);
  }
  *x = r.x - ox;
  *y = r.y - oy;
  *width = r.width;
  *height = r.height;
}

void PartComponentInit(gpointer iface, gpointer) {
  static_cast<AtkComponentIface*>(iface)->get_extents = PartGetExtents;
}

gint PartActionCount(AtkAction* action) {
  Part* p = AsPart(action);
  AccessibleParts* parts = PartsOf(p);
  return parts != nullptr && parts->PartAction(p->index) != nullptr ? 1 : 0;
}

const gchar* PartActionName(AtkAction* action, gint i) {
  Part* p = AsPart(action);
  AccessibleParts* parts = PartsOf(p);
  return parts != nullptr && i == 0 ? parts->PartAction(p->index) : nullptr;
}

// The action runs once the reader's call has returned, as the user's click
// would: what it starts (a box, a dialog) may run a loop of its own.
gboolean RunPartAction(gpointer data) {
  Part* p = AsPart(data);
  if (AccessibleParts* parts = PartsOf(p)) parts->DoPartAction(p->index);
  g_object_unref(p);
  return G_SOURCE_REMOVE;
}

gboolean PartDoAction(AtkAction* action, gint i) {
  Part* p = AsPart(action);
  AccessibleParts* parts = PartsOf(p);
  if (parts == nullptr || i != 0 || parts->PartAction(p->index) == nullptr) return FALSE;
  g_idle_add(RunPartAction, g_object_ref(p));
  return TRUE;
}

void PartActionInit(gpointer iface, gpointer) {
  auto* a = static_cast<AtkActionIface*>(iface);
  a->get_n_actions = PartActionCount;
  a->get_name = PartActionName;
  a->get_localized_name = PartActionName;
  a->do_action = PartDoAction;
}

void PartClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = PartGetName;
  atk->get_description = PartGetDescription;
  atk->get_parent = PartGetParent;
  atk->get_index_in_parent = PartGetIndexInParent;
  atk->ref_state_set = PartRefStateSet;
  G_OBJECT_CLASS(klass)->finalize = PartFinalize;
}

GType PartType() {
  static GType type = 0;
  if (type == 0) {
    type = g_type_register_static_simple(ATK_TYPE_OBJECT, "LyraAccessiblePart", sizeof(PartClass), PartClassInit,
                                         sizeof(Part), nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo component{PartComponentInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    const GInterfaceInfo action{PartActionInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
  }
  return type;
}

AtkRole RoleOf(AccessibleParts::Kind kind) {
  return kind == AccessibleParts::Kind::kPageTab ? ATK_ROLE_PAGE_TAB : ATK_ROLE_LIST_ITEM;
}

// ---------------------------------------------------------------------------
// The host: the toolkit's object of the window, with the parts after its
// own children. The parts' objects are made when a reader first asks for
// them and kept (one reference each) until they go.

struct Cache {
  std::vector<Part*> parts;  // null for those no reader asked for yet
  ~Cache() {
    for (Part* p : parts) {
      if (p == nullptr) continue;
      p->defunct = TRUE;
      g_object_unref(p);
    }
  }
};

Cache* CacheOf(AtkObject* host, bool make) {
  auto* cache = static_cast<Cache*>(g_object_get_data(G_OBJECT(host), kCacheKey));
  if (cache == nullptr && make) {
    cache = new Cache;
    g_object_set_data_full(G_OBJECT(host), kCacheKey, cache, [](gpointer c) { delete static_cast<Cache*>(c); });
  }
  return cache;
}

Part* PartAt(AtkObject* host, AccessibleParts* parts, int index) {
  Cache* cache = CacheOf(host, true);
  if (static_cast<size_t>(index) >= cache->parts.size()) cache->parts.resize(static_cast<size_t>(index) + 1, nullptr);
  Part*& p = cache->parts[static_cast<size_t>(index)];
  if (p == nullptr) {
    p = AsPart(g_object_new(PartType(), nullptr));
    p->host = host;
    g_object_add_weak_pointer(G_OBJECT(host), reinterpret_cast<gpointer*>(&p->host));
    p->index = index;
    atk_object_set_role(&p->object, RoleOf(parts->PartKind()));
    AccessibleParts::State state = parts->PartState(index);
    p->checked = state.checked;
    p->selected = state.selected;
    p->focused = state.focused;
  }
  return p;
}

gint HostChildCount(AtkObject* host) {
  AccessibleParts* parts = PartsOf(HostWidget(host));
  return OwnChildCount(host) + (parts != nullptr ? parts->PartCount() : 0);
}

AtkObject* HostRefChild(AtkObject* host, gint i) {
  auto* base = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(host)));
  int own = OwnChildCount(host);
  if (i < own) return base->ref_child != nullptr ? base->ref_child(host, i) : nullptr;
  AccessibleParts* parts = PartsOf(HostWidget(host));
  if (parts == nullptr || i - own >= parts->PartCount()) return nullptr;
  return ATK_OBJECT(g_object_ref(PartAt(host, parts, i - own)));
}

void HostClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = HostChildCount;
  atk->ref_child = HostRefChild;
}

// A host class of the toolkit's accessible class `base`.
GType HostTypeOf(GType base) {
  static std::map<GType, GType> made;
  auto found = made.find(base);
  if (found != made.end()) return found->second;
  GTypeQuery q{};
  g_type_query(base, &q);
  std::string name = std::string("LyraPartsHost") + g_type_name(base);
  GType type = g_type_register_static_simple(base, name.c_str(), q.class_size, HostClassInit, q.instance_size, nullptr,
                                             static_cast<GTypeFlags>(0));
  made[base] = type;
  return type;
}

// Widgets of the class of `widget` get host objects from now on (the class's
// accessible type, read off a fresh widget of the class, is extended).
void MakeHostClass(GtkWidget* widget) {
  static std::set<GType> done;
  GType type = G_OBJECT_TYPE(widget);
  if (!done.insert(type).second) return;
  GtkWidget* probe = GTK_WIDGET(g_object_new(type, nullptr));
  g_object_ref_sink(probe);
  GType base = G_OBJECT_TYPE(gtk_widget_get_accessible(probe));
  gtk_widget_destroy(probe);
  g_object_unref(probe);
  if (!g_type_is_a(base, PartType()))
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(g_type_class_peek(type)), HostTypeOf(base));
}

}  // namespace

namespace mfc_internal {

void PublishAccessible(WindowSlot* slot) {
  wxWindow* wx = slot != nullptr ? slot->wx : nullptr;
  if (wx == nullptr) return;
  Kind kind = KindOf(slot);
  if (wx->IsTopLevel()) {
    // Its title is its name, as the toolkit gives it.
    if (kind.role != ATK_ROLE_INVALID) MarkRole(wx, static_cast<GtkWidget*>(wx->GetHandle()), kind.role);
    return;
  }
  GtkWidget* widget = AccessibleWidget(wx);
  if (widget == nullptr) return;
  std::string name = kind.namedByText ? ShownText(slot) : std::string();
  if (name.empty()) name = slot->tip;
  if (name.empty() && !kind.namedByText) name = LabelOf(wx);
  if (kind.role != ATK_ROLE_INVALID) MarkRole(wx, widget, kind.role);
  AtkObject* object = gtk_widget_get_accessible(widget);
  SetTexts(object, name, slot->tip != name ? slot->tip : std::string());
  // A label names the control after it.
  if (slot->className == "static") {
    wxWindow* next = Sibling(wx, 1);
    WindowSlot* named = next != nullptr ? WindowSlot::Of(next) : nullptr;
    if (named != nullptr && !KindOf(named).namedByText) PublishAccessible(named);
  }
}

void PublishAlert(wxWindow* box) {
  if (box != nullptr && box->GetHandle() != nullptr)
    MarkRole(box, static_cast<GtkWidget*>(box->GetHandle()), ATK_ROLE_ALERT);
}

void SetAccessibleParts(wxWindow* owner, wxWindow* host, AccessibleParts* parts) {
  GtkWidget* own = ToolkitWidget(owner);
  GtkWidget* shown = ToolkitWidget(host);
  if (own == nullptr || shown == nullptr) return;
  if (parts == nullptr) {
    // The parts go: readers that hold them see them gone.
    g_object_set_data(G_OBJECT(shown), kPartsKey, nullptr);
    g_object_set_data(G_OBJECT(own), kHostKey, nullptr);
    return;
  }
  MakeHostClass(shown);
  g_object_set_data(G_OBJECT(shown), kPartsKey, parts);
  if (own != shown) g_object_set_data(G_OBJECT(own), kHostKey, shown);
}

void AccessiblePartsChanged(wxWindow* host) {
  GtkWidget* widget = ToolkitWidget(host);
  AccessibleParts* parts = PartsOf(widget);
  if (parts == nullptr) return;
  AtkObject* object = gtk_widget_get_accessible(widget);
  Cache* cache = CacheOf(object, false);
  if (cache == nullptr) return;  // no reader asked for the parts
  int own = OwnChildCount(object);
  auto count = static_cast<size_t>(parts->PartCount());
  while (cache->parts.size() > count) {
    Part* p = cache->parts.back();
    cache->parts.pop_back();
    if (p == nullptr) continue;
    p->defunct = TRUE;
    atk_object_notify_state_change(&p->object, ATK_STATE_DEFUNCT, TRUE);
    g_signal_emit_by_name(object, "children-changed::remove", own + p->index, p);
    g_object_unref(p);
  }
  while (cache->parts.size() < count) {
    Part* p = PartAt(object, parts, static_cast<int>(cache->parts.size()));
    g_signal_emit_by_name(object, "children-changed::add", own + p->index, p);
  }
  for (Part* p : cache->parts) {
    if (p == nullptr) continue;
    if (p->name != nullptr && Keep(&p->name, parts->PartName(p->index)))
      g_object_notify(G_OBJECT(p), "accessible-name");
    AccessibleParts::State state = parts->PartState(p->index);
    auto tell = [p](gboolean* told, bool now, AtkStateType type) {
      if ((*told != FALSE) == now) return false;
      *told = now ? TRUE : FALSE;
      atk_object_notify_state_change(&p->object, type, now ? TRUE : FALSE);
      return true;
    };
    tell(&p->checked, state.checked, ATK_STATE_CHECKED);
    tell(&p->selected, state.selected, ATK_STATE_SELECTED);
    if (tell(&p->focused, state.focused, ATK_STATE_FOCUSED) && state.focused && gtk_widget_has_focus(widget))
      g_signal_emit_by_name(object, "active-descendant-changed", p);
  }
}

}  // namespace mfc_internal
