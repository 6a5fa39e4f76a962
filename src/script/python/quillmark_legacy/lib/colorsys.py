"""The old `colorsys` module: conversions between RGB and the YIQ, HLS and HSV colour systems, with
coordinates from 0 to 1.

The conversions from RGB compute with the arguments as they come: given ints (0 to 255, as game
scripts pass them), the divisions floor as every division of two ints did, so the results are the
old ones (rgb_to_hsv(255, 0, 0) is (0.0, 1, 255)). The YIQ coefficients are the old ones too.
"""

from ..runtime import div as _div

__all__ = ["rgb_to_yiq", "yiq_to_rgb", "rgb_to_hls", "hls_to_rgb", "rgb_to_hsv", "hsv_to_rgb"]

ONE_THIRD = 1.0 / 3.0
ONE_SIXTH = 1.0 / 6.0
TWO_THIRD = 2.0 / 3.0


def rgb_to_yiq(r, g, b):
    y = 0.30 * r + 0.59 * g + 0.11 * b
    i = 0.60 * r - 0.28 * g - 0.32 * b
    q = 0.21 * r - 0.52 * g + 0.31 * b
    return (y, i, q)


def yiq_to_rgb(y, i, q):
    r = y + 0.948262 * i + 0.624013 * q
    g = y - 0.276066 * i - 0.639810 * q
    b = y - 1.105450 * i + 1.729860 * q
    return tuple(min(max(channel, 0.0), 1.0) for channel in (r, g, b))


def _hue(r, g, b, top, spread):
    # Each channel's distance from the largest, as a share of the spread (floored for ints).
    rc = _div(top - r, spread)
    gc = _div(top - g, spread)
    bc = _div(top - b, spread)
    if r == top:
        h = bc - gc
    elif g == top:
        h = 2.0 + rc - bc
    else:
        h = 4.0 + gc - rc
    return (h / 6.0) % 1.0


def rgb_to_hls(r, g, b):
    top = max(r, g, b)
    bottom = min(r, g, b)
    lightness = (bottom + top) / 2.0
    if bottom == top:
        return 0.0, lightness, 0.0
    spread = top - bottom
    if lightness <= 0.5:
        saturation = _div(spread, top + bottom)
    else:
        saturation = _div(spread, 2.0 - top - bottom)
    return _hue(r, g, b, top, spread), lightness, saturation


def _channel(m1, m2, hue):
    hue = hue % 1.0
    if hue < ONE_SIXTH:
        return m1 + (m2 - m1) * hue * 6.0
    if hue < 0.5:
        return m2
    if hue < TWO_THIRD:
        return m1 + (m2 - m1) * (TWO_THIRD - hue) * 6.0
    return m1


def hls_to_rgb(h, l, s):
    if s == 0.0:
        return l, l, l
    if l <= 0.5:
        m2 = l * (1.0 + s)
    else:
        m2 = l + s - (l * s)
    m1 = 2.0 * l - m2
    return (_channel(m1, m2, h + ONE_THIRD), _channel(m1, m2, h), _channel(m1, m2, h - ONE_THIRD))


def rgb_to_hsv(r, g, b):
    top = max(r, g, b)
    bottom = min(r, g, b)
    if bottom == top:
        return 0.0, 0.0, top
    spread = top - bottom
    return _hue(r, g, b, top, spread), _div(spread, top), top


def hsv_to_rgb(h, s, v):
    if s == 0.0:
        return v, v, v
    sector = int(h * 6.0)
    f = (h * 6.0) - sector
    p = v * (1.0 - s)
    q = v * (1.0 - s * f)
    t = v * (1.0 - s * (1.0 - f))
    sector %= 6
    return ((v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q))[sector]
