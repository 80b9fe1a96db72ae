/*
 * Simulates bursts of paper pieces on image widgets that are reused. A burst converts its screen
 * point to the widget's own space, gives random motion to pieces from TakePiece and lists them in
 * m_pieces; Update moves and fades them, then Retire puts spent ones in m_spare for later bursts.
 * An object must be in only one of these two lists, or a new burst would take a piece still in
 * flight.
 */
#include "ui/UiConfetti.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace vx {

namespace {
const bool s_registered = Registry::Type<UiConfetti>("UiConfetti")
                              .Field("m_count", &UiConfetti::m_count)
                              .Field("m_speed", &UiConfetti::m_speed)
                              .Field("m_spread", &UiConfetti::m_spread)
                              .Field("m_gravity", &UiConfetti::m_gravity)
                              .Field("m_lifetime", &UiConfetti::m_lifetime)
                              .Field("m_pieceSize", &UiConfetti::m_pieceSize)
                              .Field("m_colors", &UiConfetti::m_colors)
                              .Done();

constexpr float c_pi = 3.14159265f;
}  // namespace

void UiConfetti::Awake() {
    Instance = this;
    if (m_colors.empty())
        m_colors = {Color{1.0f, 0.36f, 0.42f, 1}, Color{1.0f, 0.82f, 0.25f, 1}, Color{0.3f, 0.82f, 0.52f, 1},
                    Color{0.3f, 0.62f, 1.0f, 1}, Color{0.75f, 0.45f, 1.0f, 1}};
}

void UiConfetti::BurstAtScreen(Vec2 screen, int count, float tilt) {
    UiFrame frame;
    Vec2 origin;
    if (!RectTransform::FrameOf(gameObject(), frame) || !frame.ToLocal(screen, origin)) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        Piece p;
        // Angles are measured from straight up, hence sine for x and cosine for y below. With a
        // tilt of 25 and a spread of 35 the pieces leave between -10 and 60 degrees.
        const float angle = (tilt + (unit(m_random) * 2 - 1) * m_spread) * c_pi / 180.0f;
        const float speed = m_speed * (0.45f + 0.55f * unit(m_random));
        p.position = origin - (frame.min + frame.max) * 0.5f;  // from the widget's middle
        p.velocity = Vec2(std::sin(angle), std::cos(angle)) * speed;
        p.angle = unit(m_random) * 360.0f;
        p.spin = (unit(m_random) * 2 - 1) * 720.0f;
        p.life = m_lifetime * (0.7f + 0.3f * unit(m_random));
        p.color = m_colors.empty() ? Color{1, 1, 1, 1} : m_colors[m_random() % m_colors.size()];
        GameObject* go = TakePiece();
        auto* rect = go->GetComponent<RectTransform>();
        const float squash = 0.6f + 0.4f * unit(m_random);
        if (rect) rect->SetSizeDelta(Vec2(m_pieceSize.x, m_pieceSize.y * squash));
        if (auto* image = go->GetComponent<Image>()) image->SetColor(p.color);
        p.object = go;
        p.rect = go->GetComponent<RectTransform>();
        p.image = go->GetComponent<Image>();
        go->SetActive(true);
        m_pieces.push_back(p);
    }
    Update();  // placed before the first frame draws them
}

void UiConfetti::BurstOver(const GameObject& widget, int count) {
    UiFrame frame;
    if (!RectTransform::FrameOf(widget, frame)) return;
    BurstAtScreen(frame.ToScreen((frame.min + frame.max) * 0.5f), count);
}

void UiConfetti::Celebrate() {
    UiFrame frame;
    if (!RectTransform::FrameOf(gameObject(), frame)) return;
    // Each side gets half: 30 of the default 60, and at least one even when m_count is 1.
    const int half = std::max(1, m_count / 2);
    BurstAtScreen(frame.ToScreen(Vec2(frame.min.x, frame.min.y + frame.size().y * 0.25f)), half, 25.0f);
    BurstAtScreen(frame.ToScreen(Vec2(frame.max.x, frame.min.y + frame.size().y * 0.25f)), half, -25.0f);
}

void UiConfetti::Update() {
    const float dt = Time::deltaTime();
    for (Piece& p : m_pieces) {
        GameObject* go = p.object.Get();
        if (!go) continue;
        p.age += dt;
        p.velocity.y -= m_gravity * dt;
        // The floor at 0 matters only for a very long frame: above about 1.1 s the factor would
        // turn negative and throw the piece backwards.
        p.velocity *= std::max(0.0f, 1.0f - 0.9f * dt);  // air slows the paper
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        if (RectTransform* rect = p.rect.Get()) rect->SetAnchoredPosition(p.position);
        // The paper turns about its own axes: its width flutters as it tumbles.
        go->transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, p.angle));
        go->transform().SetLocalScale(Vec3(std::abs(std::cos(p.age * 7.0f + p.angle)) * 0.8f + 0.2f, 1, 1));
        // For a life of 2.2 s the fade starts with 0.73 s left; at 0.37 s left the opacity is
        // about half.
        const float fade = std::clamp((p.life - p.age) / (p.life / 3.0f), 0.0f, 1.0f);
        if (Image* image = p.image.Get()) {
            Color c = p.color;
            c.a *= fade;
            image->SetColor(c);
        }
    }
    // Drops pieces whose time is up and those whose object is gone. The test runs once for each
    // piece, so retiring inside it puts an object among the spares only once.
    std::erase_if(m_pieces, [&](const Piece& p) {
        GameObject* go = p.object.Get();
        if (go && p.age < p.life) return false;
        if (go) Retire(*go);
        return true;
    });
}

// Sends flying pieces back to the spares, so none hangs frozen while the component is off.
void UiConfetti::OnDisable() {
    for (const Piece& p : m_pieces)
        if (GameObject* go = p.object.Get()) Retire(*go);
    m_pieces.clear();
}

GameObject* UiConfetti::TakePiece() {
    while (!m_spare.empty()) {
        GameObject* go = m_spare.back().Get();
        m_spare.pop_back();
        // Spares that were destroyed or moved to another parent are thrown away until a usable one
        // turns up.
        if (go && !go->IsDestroyed() && go->transform().parent() == &transform()) return go;
    }
    GameObject* go = CurrentWorld().CreateObject("Piece", &gameObject());
    go->SetActive(false);
    auto* rect = go->AddComponent<RectTransform>();
    // Anchored at the middle, to match the offsets that BurstAtScreen measures from there.
    rect->SetAnchorMin(Vec2(0.5f));
    rect->SetAnchorMax(Vec2(0.5f));
    go->AddComponent<Image>()->SetRaycastTarget(false);
    return go;
}

void UiConfetti::Retire(GameObject& go) {
    go.SetActive(false);
    m_spare.emplace_back(&go);
}

}  // namespace vx
