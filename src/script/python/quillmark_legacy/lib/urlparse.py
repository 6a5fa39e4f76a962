"""The old `urlparse` module: Python 3's URL splitting and joining, with plain tuples as results."""

import urllib.parse as _parse

__all__ = ["urlparse", "urlunparse", "urljoin", "urlsplit", "urlunsplit", "urldefrag"]


def urlparse(url, scheme="", allow_fragments=True):
    return tuple(_parse.urlparse(url, scheme, allow_fragments))


def urlsplit(url, scheme="", allow_fragments=True):
    return tuple(_parse.urlsplit(url, scheme, allow_fragments))


def urldefrag(url):
    return tuple(_parse.urldefrag(url))


urlunparse = _parse.urlunparse
urlunsplit = _parse.urlunsplit
urljoin = _parse.urljoin
