#pragma once
// Paper confetti over the menus: a burst of small coloured pieces thrown up from a point, that
// tumble, fall under gravity and fade out. The level-complete menu fires it at completion (seen
// before its card comes in) and a shop slot fires a small one when a skin is bought.
//
// The component sits on a widget that covers the whole canvas, drawn above the menus; the pieces
// are image widgets below it, switched off when they fade and sent off again in the next burst. Distances are
// canvas units (reference pixels), times seconds of game time. The random spread is its own
// seeded sequence, so bursts take nothing from the game's random numbers.

#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class GameObject;
class Image;
class RectTransform;

class UiConfetti final : public Component {
public:
    static inline Ref<UiConfetti> Instance;

    /// Pieces of a full burst.
    int m_count = 60;
    /// Launch speed of the fastest piece, canvas units per second.
    float m_speed = 2700.0f;
    /// Half the cone that the pieces leave in, degrees from straight up.
    float m_spread = 35.0f;
    float m_gravity = 2400.0f;
    /// How long a piece flies; it fades over the last third.
    float m_lifetime = 2.2f;
    /// A piece's width and height.
    Vec2 m_pieceSize{22.0f, 36.0f};
    std::vector<Color> m_colors;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    /// Throws `count` pieces up from `screen` (pixels), leaning `tilt` degrees (+ to the right).
    void BurstAtScreen(Vec2 screen, int count, float tilt = 0.0f);
    /// A burst from the middle of `widget`.
    void BurstOver(const GameObject& widget, int count);
    /// The celebration: two cannons from the lower corners, crossing over the middle.
    void Celebrate();
    /// Pieces in the air now.
    size_t PieceCount() const { return m_pieces.size(); }

private:
    struct Piece {
        Ref<GameObject> object;
        Ref<RectTransform> rect;  // the object's, looked up once
        Ref<Image> image;
        Vec2 position{0.0f};
        Vec2 velocity{0.0f};
        float angle = 0, spin = 0, age = 0, life = 1;
        Color color;
    };
    /// An image for a new piece: a spent one switched on again, or a new one.
    GameObject* TakePiece();
    /// Switches a spent piece off and keeps it for the next burst.
    void Retire(GameObject& go);
    std::vector<Piece> m_pieces;
    std::vector<Ref<GameObject>> m_spare;  // spent pieces, switched off
    std::minstd_rand m_random{20261225u};
};

}  // namespace vx
